// Model A (VT-M3100): tapes from 4 to 50 mm, the die-cut rotating and self-laminating labels, 300 dpi,
// and the catch-print, half-cut error and label-winder settings.
#pragma once
#include "driver/common/model_records.h"

inline constexpr bool kModelA = true;

// Paper codes 259..264 are the standard tapes; 274..277 the 4 mm and special 24/36 mm tapes; 1560.. the
// die-cut labels, whose length is fixed by the label itself. Rows are in the order of the paper list.
inline constexpr TAPE_TABLE kTapeTable[] = {
    {301, 274, 40, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {302, 259, 60, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {303, 260, 90, 4200, 6, 0, 7, 0, TAPE_FLAG_CONTINUOUS},
    {304, 261, 120, 4200, 9, 0, 9, 0, TAPE_FLAG_CONTINUOUS},
    {305, 262, 180, 4200, 13, 0, 14, 0, TAPE_FLAG_CONTINUOUS},
    {306, 263, 240, 4200, 19, 0, 19, 0, TAPE_FLAG_CONTINUOUS},
    {307, 264, 360, 4200, 27, 0, 27, 0, TAPE_FLAG_CONTINUOUS},
    {328, 309, 500, 4200, 10, 0, 10, 0, TAPE_FLAG_CONTINUOUS},
    {308, 275, 240, 4100, 18, 0, 24, 0, TAPE_FLAG_CONTINUOUS, TapePlacement::kBlankStart},
    {310, 277, 240, 4000, 19, 0, 19, 0, TAPE_FLAG_CONTINUOUS, TapePlacement::kCentreSeam},
    {309, 276, 360, 4100, 240, 0, 26, 0, TAPE_FLAG_CONTINUOUS, TapePlacement::kShifted},
    {704, 1560, 239, 92, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {705, 1561, 239, 122, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {708, 1660, 239, 80, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {709, 1661, 239, 110, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {0, -1, 0, 0, 0, 0, 0, 0, 0},
};

inline constexpr RESOLUTION_TABLE kResolutionTable[] = {
    {384, 300, 424},
    {0, -1, -1},
};

// A die-cut row's length is the label's own: model A stores no custom length for it.
inline constexpr bool kCustomLengthOfDieCutRows = false;
// Paper codes 320 and 321 are tested by one lookup; model A answers from its rows.
inline constexpr bool kTestsCode320Rows = true;

inline constexpr DEFAULT_SETTINGS kDefaultSettings{};

inline constexpr MODEL_RECORD_SIZES kRecordSizes{2472, 2692, 2696, 2688, 252, 45488, 18512};

// Print speed radio buttons: 1114 high, 1155 medium, 1113 low.
inline constexpr std::array<INT32, 3> kSpeedIds{1114, 1155, 1113};

// Model A's private part after halfCutContinuousIndex (offset 2668).
#define ORBELL_PRIVATE_DEVMODE_TAIL                                                            \
  INT32 catchPrint;         /* 2668: one label at a time, check box 1133 */                  \
  INT32 catchPrintActive;   /* 2672: that mode in effect with the chosen cut settings */      \
  INT32 detectHalfCutError; /* 2676: check box 1156 */                                        \
  BYTE priorityFlags;       /* 2680: "prefer these settings" per page: bit 0 options, 1 graphics, 2 paper */ \
  BYTE reserved[3];         /* 2681 */                                                        \
  INT32 reverseForWinder;   /* 2684: reverse page order for the label winder, 1160 */         \
  DWORD signature;          /* 2688 */

inline constexpr UINT16 kPriorityFlagsOffset = 2680;

// Settings of the options page that only model A has (merge step of the option indices), 0..1 each.
inline constexpr std::array<DEVMODE_FIELD_RULE, 3> kModelOptionRules{{
    {2668, 4, 0, 1},  // catchPrint
    {2672, 4, 0, 1},  // catchPrintActive
    {2676, 4, 0, 1},  // detectHalfCutError
}};
// Paper settings that only model A has (the last merge step).
inline constexpr std::array<DEVMODE_FIELD_RULE, 1> kModelPaperRules{{
    {2684, 4, 0, 1},  // reverseForWinder
}};

inline constexpr std::array<DEVMODE_FIELD_DEFAULT, 3> kModelOptionDefaults{{
    {2668, 4, kDefaultSettings.catchPrint},
    {2672, 4, kDefaultSettings.catchPrintActive},
    {2676, 4, kDefaultSettings.detectHalfCutError},
}};
inline constexpr std::array<DEVMODE_FIELD_DEFAULT, 1> kModelPaperDefaults{{
    {2684, 4, 1},  // reverseForWinder
}};

// The printer's status block: 78 bytes, multi-byte values big-endian.
inline constexpr UINT32 kTapeStatusBlockSize = 78;
