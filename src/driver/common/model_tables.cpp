#include <algorithm>

#include "driver/common/model_tables.h"
#include "driver/common/private_devmode.h"
#include "driver/common/tape_row_checks.h"

namespace {

const TAPE_TABLE* TapeRow(int index) {
  return index >= 0 && index < GetTapeRowCount() ? &kTapeTable[index] : nullptr;
}

const RESOLUTION_TABLE* ResolutionRow(int index) {
  return index >= 0 && index < GetResolutionCount() ? &kResolutionTable[index] : nullptr;
}

bool HasFlags(int index, DWORD flags) {
  const TAPE_TABLE* row = TapeRow(index);
  return row && (row->flags & flags) != 0;
}

}  // namespace

int GetTapeRowCount() {
  int n = 0;
  while (kTapeTable[n].stringId != 0) ++n;
  return n;
}

SIZE GetTapeSize(const PRIVATE_DEVMODE* dm, int index) {
  const TAPE_TABLE* row = TapeRow(index);
  if (!row) return SIZE{0, 0};
  LONG length = row->length;
  if (!(row->flags & TAPE_FLAG_DIE_CUT) && dm && dm->customLength[index] > 0) length = dm->customLength[index];
  return SIZE{row->width, length};
}

int GetPaperCode(int index) {
  const TAPE_TABLE* row = TapeRow(index);
  return row ? row->paperCode : -1;
}

int FindTapeRow(int paperCode) {
  for (int i = 0; kTapeTable[i].stringId != 0; ++i)
    if (kTapeTable[i].paperCode == paperCode) return i;
  return -1;
}

int FindTapeRowOfCode(int paperCode) {
  if (paperCode == -1) return -1;
  for (int i = 0; kTapeTable[i].paperCode != -1; ++i)
    if (kTapeTable[i].paperCode == paperCode) return i;
  return -1;
}

void GetMinimumExtent(SIZE* out) {
  if (!out) return;
  LONG width = kTapeTable[0].width;
  for (int i = 1; i < GetTapeRowCount(); ++i) width = std::min<LONG>(width, kTapeTable[i].width);
  *out = SIZE{width, kMinLabelLength};
}

void GetMaximumExtent(SIZE* out) {
  if (!out) return;
  LONG width = 0;
  for (int i = 0; i < GetTapeRowCount(); ++i) width = std::max<LONG>(width, kTapeTable[i].width);
  *out = SIZE{width, kMaxLabelLength};
}

int GetCustomLength(const PRIVATE_DEVMODE* dm, int index) {
  if (!dm || index < 0 || index >= kCustomLengthEntries) return 0;
  return dm->customLength[index];
}

void SetCustomLength(PRIVATE_DEVMODE* dm, int index, int length) {
  if (!dm || !TapeRow(index)) return;
  if (!kCustomLengthOfDieCutRows && IsDieCutRow(index)) return;
  dm->customLength[index] = length;
}

bool IsDieCutRow(int index) { return HasFlags(index, TAPE_FLAG_DIE_CUT); }

bool HasFixedLengthFlag(int index) { return HasFlags(index, TAPE_FLAG_FIXED_LENGTH); }

bool IsCode320Row(int index) {
  if constexpr (!kTestsCode320Rows) return false;
  const TAPE_TABLE* row = TapeRow(index);
  return row && (row->paperCode == 320 || row->paperCode == 321);
}

int GetResolutionCount() {
  int n = 0;
  while (kResolutionTable[n].stringId != 0) ++n;
  return n;
}

int GetDpi(int index) {
  const RESOLUTION_TABLE* row = ResolutionRow(index);
  return row ? row->dpi : -1;
}

int GetDiagonalResolution(int index) {
  const RESOLUTION_TABLE* row = ResolutionRow(index);
  return row ? row->diagonal : -1;
}

int GetOptionRowCount(const OPTION_TABLE* table) {
  int n = 0;
  while (table && table[n].stringId != 0) ++n;
  return n;
}

int GetOptionRowValue(const OPTION_TABLE* table, int index, int fallback) {
  if (index < 0 || index >= GetOptionRowCount(table)) return fallback;
  return table[index].value;
}

int FindOptionRow(const OPTION_TABLE* table, int value) {
  for (int i = 0; i < GetOptionRowCount(table); ++i)
    if (table[i].value == value) return i;
  return -1;
}

int GetPaperSourceCount() { return GetOptionRowCount(kPaperSourceTable); }
int GetPaperSourceValue(int index) { return GetOptionRowValue(kPaperSourceTable, index, -1); }
int FindPaperSource(int value) { return FindOptionRow(kPaperSourceTable, value); }
int GetMediaTypeCount() { return GetOptionRowCount(kMediaTypeTable); }
int GetMediaTypeValue(int index) { return GetOptionRowValue(kMediaTypeTable, index, -1); }
int FindMediaType(int value) { return FindOptionRow(kMediaTypeTable, value); }

int MapOsIndex(WORD osCode) { return osCode >= 2 && osCode <= 4 ? 1 : -1; }

int DotsFromTenthMm(int length, int dpi) { return static_cast<int>(static_cast<INT64>(length) * dpi / 254); }

int DeviceFontHeight(int dpi) { return (dpi * 10 + 71) / 72; }

void ClearCapabilityString(WCHAR* out) {
  if (out) out[0] = 0;
}

int NotSupportedCapability() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}
