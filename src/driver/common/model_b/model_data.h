// Model B (VT-M220): continuous tapes from 4 to 24 mm only, 360 dpi, no die-cut labels and none of
// model A's catch-print, half-cut error or label-winder settings.
#pragma once
#include "driver/common/model_records.h"

inline constexpr bool kModelA = false;

inline constexpr TAPE_TABLE kTapeTable[] = {
    {301, 274, 40, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {302, 259, 60, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {303, 260, 90, 4200, 7, 0, 7, 0, TAPE_FLAG_CONTINUOUS},
    {304, 261, 120, 4200, 9, 0, 9, 0, TAPE_FLAG_CONTINUOUS},
    {305, 262, 180, 4200, 14, 0, 14, 0, TAPE_FLAG_CONTINUOUS},
    {306, 263, 240, 4200, 29, 0, 30, 0, TAPE_FLAG_CONTINUOUS},
    {308, 275, 240, 4100, 29, 0, 30, 0, TAPE_FLAG_CONTINUOUS, TapePlacement::kBlankStart},
    {310, 277, 240, 4000, 30, 0, 30, 0, TAPE_FLAG_CONTINUOUS, TapePlacement::kCentreSeam},
    {0, -1, 0, 0, 0, 0, 0, 0, 0},
};

inline constexpr RESOLUTION_TABLE kResolutionTable[] = {
    {381, 360, 509},
    {0, -1, -1},
};

// Model B has no die-cut rows, so every row keeps the length it is given.
inline constexpr bool kCustomLengthOfDieCutRows = true;
inline constexpr bool kTestsCode320Rows = false;

inline constexpr DEFAULT_SETTINGS kDefaultSettings{};

inline constexpr MODEL_RECORD_SIZES kRecordSizes{2456, 2676, 2680, 2672, 236, 44640, 18496};

// Print speed radio buttons: 1114 high, 1113 low; model B has no medium speed.
inline constexpr std::array<INT32, 2> kSpeedIds{1114, 1113};

// Model B's private part after halfCutContinuousIndex (offset 2668).
#define ORBELL_PRIVATE_DEVMODE_TAIL                                                            \
  BYTE priorityFlags; /* 2668: "prefer these settings" per page: bit 0 options, 1 graphics, 2 paper */ \
  BYTE reserved[3];   /* 2669 */                                                              \
  DWORD signature;    /* 2672 */

inline constexpr UINT16 kPriorityFlagsOffset = 2668;

inline constexpr std::array<DEVMODE_FIELD_RULE, 0> kModelOptionRules{};
inline constexpr std::array<DEVMODE_FIELD_RULE, 0> kModelPaperRules{};
inline constexpr std::array<DEVMODE_FIELD_DEFAULT, 0> kModelOptionDefaults{};
inline constexpr std::array<DEVMODE_FIELD_DEFAULT, 0> kModelPaperDefaults{};

// The printer's status block: 24 bytes, multi-byte values big-endian.
inline constexpr UINT32 kTapeStatusBlockSize = 24;
