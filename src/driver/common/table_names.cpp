#include <algorithm>

#include <windows.h>

#include "driver/common/memory_helpers.h"
#include "driver/common/model_tables.h"
#include "driver/common/module_info.h"

namespace {

// Only the UI library's string table holds the texts; elsewhere the loader finds none and the name
// stays empty.
int LoadName(INT32 stringId, WCHAR* out, int chars) {
  if (!out || chars <= 0) return 0;
  ZeroBytes(out, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  if (stringId == 0) return 0;
  int n = LoadStringW(GetDriverModule(), static_cast<UINT>(stringId), out, chars);
  if (n <= 0) {
    out[0] = 0;
    return 0;
  }
  out[chars - 1] = 0;
  return n;
}

int OptionName(const OPTION_TABLE* table, int index, WCHAR* out, int chars) {
  if (out && chars > 0) out[0] = 0;
  if (index < 0 || index >= GetOptionRowCount(table)) return 0;
  return LoadName(table[index].stringId, out, chars);
}

}  // namespace

int GetTapeName(int index, TABLE_NAME out) {
  if (!out) return 0;
  out[0] = 0;
  if (index < 0 || index >= GetTapeRowCount()) return 0;
  return LoadName(kTapeTable[index].stringId, out, kTableNameChars);
}

int GetTapeNames(int chars, TABLE_NAME* out) {
  if (!out || chars <= 0) return 0;
  int entries = std::min(GetTapeRowCount(), chars / kTableNameChars);
  for (int i = 0; i < entries; ++i) GetTapeName(i, out[i]);
  return entries;
}

int GetPaperSourceName(int index, WCHAR* out, int chars) { return OptionName(kPaperSourceTable, index, out, chars); }

int GetMediaTypeName(int index, WCHAR* out, int chars) { return OptionName(kMediaTypeTable, index, out, chars); }
