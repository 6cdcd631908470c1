// Row layouts of the model tables. Each table is an array of rows ending with a row whose string id is
// 0; the row count is always found by walking to that row.
#pragma once
#include <array>

#include <windows.h>

// Where a tape's lines are placed when its printable area is not the plain tape width.
enum class TapePlacement : INT32 {
  kPlain,
  kBlankStart,  // an unprinted strip at the start of every line (the 24 mm cable tape)
  kShifted,     // printed through the 36 mm tape's printable width, moved along (the 36 mm cable tape)
  kCentreSeam,  // two strips joined down the middle; the seam takes no dots (the index tape)
};

// One tape or label the printer takes. Lengths and margins in 0.1 mm.
struct TAPE_TABLE {
  INT32 stringId;   // text in the UI library's string table; 0 ends the table
  INT32 paperCode;  // the dmPaperSize value of this tape; -1 in the end row
  INT32 width;
  INT32 length;     // label length of a die-cut row, fallback length of a continuous tape
  INT32 margin1;    // first edge across the tape
  INT32 margin2;    // start along the tape
  INT32 margin3;    // second edge across the tape
  INT32 margin4;    // end along the tape
  DWORD flags;      // TAPE_FLAG_*
  TapePlacement placement = TapePlacement::kPlain;
};
static_assert(sizeof(TAPE_TABLE) == 40);
static_assert(offsetof(TAPE_TABLE, paperCode) == 4 && offsetof(TAPE_TABLE, width) == 8);
static_assert(offsetof(TAPE_TABLE, length) == 12 && offsetof(TAPE_TABLE, margin1) == 16);
static_assert(offsetof(TAPE_TABLE, margin4) == 28 && offsetof(TAPE_TABLE, flags) == 32);
static_assert(offsetof(TAPE_TABLE, placement) == 36);

inline constexpr DWORD TAPE_FLAG_CONTINUOUS = 0x01;
inline constexpr DWORD TAPE_FLAG_DIE_CUT = 0x08;
// Tested like TAPE_FLAG_DIE_CUT where the defaults choose a length and the job header decides the half
// cut; no row of either model carries it.
inline constexpr DWORD TAPE_FLAG_FIXED_LENGTH = 0x10;

struct RESOLUTION_TABLE {
  INT32 stringId;
  INT32 dpi;
  INT32 diagonal;  // dpi x sqrt(2), rounded down: the aspect value reported to GDI
};
static_assert(sizeof(RESOLUTION_TABLE) == 12);
static_assert(offsetof(RESOLUTION_TABLE, dpi) == 4 && offsetof(RESOLUTION_TABLE, diagonal) == 8);

// A choice offered in a list; the DEVMODE stores the row index, the job header sends the value.
struct OPTION_TABLE {
  INT32 stringId;
  INT32 value;
};
static_assert(sizeof(OPTION_TABLE) == 8);
static_assert(offsetof(OPTION_TABLE, value) == 4);

// The per-model record of default choices; the pages' restore-defaults buttons compare against it.
struct DEFAULT_SETTINGS {
  INT32 mirrorIndex;
  INT32 resolutionIndex;
  INT32 density;
  INT32 tapeCutIndex;
  INT32 halfCutIndex;
  INT32 halfCutContinuousIndex;
  INT32 catchPrint;
  INT32 catchPrintActive;
  INT32 detectHalfCutError;
  INT32 showPreview;
  INT32 cutLabelShiftWidth;
  INT32 cutLabelShiftLength;
};

// A DEVMODE setting that a caller's copy may change: taken when it lies in [min, max].
struct DEVMODE_FIELD_RULE {
  UINT16 offset;  // from the start of the DEVMODE
  UINT8 width;    // 1, 2 or 4 bytes, little-endian, signed
  INT32 min;
  INT32 max;
};

// A value written by the defaults at a model-specific offset.
struct DEVMODE_FIELD_DEFAULT {
  UINT16 offset;
  UINT8 width;
  INT32 value;
};

// Sizes of the records that the driver reports through the library-information query.
struct MODEL_RECORD_SIZES {
  UINT32 privateSize;      // dmDriverExtra
  UINT32 devModeSize;      // public + private part
  UINT32 bufferSize;       // DEVMODE_BUFFER: the DEVMODE and the 4-byte "Private DevMode" copy
  UINT32 signatureOffset;  // last DWORD of the private part
  UINT32 settingsTail;     // bytes from customLength up to the signature
  UINT32 uiContextSize;    // the UI library's property-sheet context
  UINT32 pdevSize;         // the graphics driver's device record
};
