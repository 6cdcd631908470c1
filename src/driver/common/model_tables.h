// Lookups in the model tables. Each walks its table to the end row to count it; an index that is
// negative or at or beyond the count finds nothing.
#pragma once
#include <windows.h>

#include "driver/common/model.h"

struct PRIVATE_DEVMODE;

// Entries of the 64-character buffers that tape, paper-source and media-type names are loaded into.
inline constexpr int kTableNameChars = 64;
typedef WCHAR TABLE_NAME[kTableNameChars];

// Answers to device-capability queries that the model does not vary.
inline constexpr int kMaxCopies = 999;
inline constexpr int kLandscapeRotation = 270;
inline constexpr int kCapabilityUnsupported = -1;
inline constexpr int kCapabilityLacking = 0;

int GetTapeRowCount();
// The row's text (at most 63 characters) from the calling library's string table; empty for a bad
// index or where the library holds no texts. Returns the length.
int GetTapeName(int index, TABLE_NAME out);
// Fills min(row count, chars / 64) entries, chars being the size of the whole output in characters.
// Returns the number of entries filled.
int GetTapeNames(int chars, TABLE_NAME* out);
// {width, length} in 0.1 mm: a die-cut row's own length, else the DEVMODE's customLength of the row
// when above 0, else the row length; {0, 0} for a bad index.
SIZE GetTapeSize(const PRIVATE_DEVMODE* dm, int index);
int GetPaperCode(int index);  // -1 for a bad index
// Index of the first row with that paper code, -1 when none; stops at string id 0.
int FindTapeRow(int paperCode);
// The same walk, stopping at the end row's paper code -1.
int FindTapeRowOfCode(int paperCode);
void GetMinimumExtent(SIZE* out);  // {smallest width, 100}
void GetMaximumExtent(SIZE* out);  // {largest width, 30000}
int GetCustomLength(const PRIVATE_DEVMODE* dm, int index);  // 0 for a bad index
// Stores the length unless the row is die-cut (model B stores it for every row).
void SetCustomLength(PRIVATE_DEVMODE* dm, int index, int length);
bool IsDieCutRow(int index);
bool HasFixedLengthFlag(int index);  // flag 0x10
bool IsCode320Row(int index);        // paper code 320 or 321; model B always false

int GetResolutionCount();
int GetDpi(int index);                 // -1 for a bad index
int GetDiagonalResolution(int index);  // -1 for a bad index

// Rows of an OPTION_TABLE, and the value of a row (fallback for a bad index).
int GetOptionRowCount(const OPTION_TABLE* table);
int GetOptionRowValue(const OPTION_TABLE* table, int index, int fallback);
// The row whose value is `value`, -1 when none.
int FindOptionRow(const OPTION_TABLE* table, int value);

int GetPaperSourceCount();
int GetPaperSourceName(int index, WCHAR* out, int chars);  // the UI passes 24-character bin names
int GetPaperSourceValue(int index);
int FindPaperSource(int value);
int GetMediaTypeCount();
int GetMediaTypeName(int index, WCHAR* out, int chars);
int GetMediaTypeValue(int index);
int FindMediaType(int value);

// Index of the OS codes 2, 3 and 4 in the driver's OS lists: 1; -1 for every other code.
int MapOsIndex(WORD osCode);
// length x dpi / 254, integer division.
int DotsFromTenthMm(int length, int dpi);
// Height of a 10-point device font, rounded up: (dpi x 10 + 71) / 72.
int DeviceFontHeight(int dpi);
// Clears a capability's output string.
void ClearCapabilityString(WCHAR* out);
// The user-interface library's answer to a query it does not support: ERROR_NOT_SUPPORTED and 0.
int NotSupportedCapability();
