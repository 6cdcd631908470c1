/*
 * Helpers for prefixes, the module's folder, ticks, global memory and string-table texts; the text
 * functions answer null or empty buffers with false or 0.
 */
#include "langmon/lm_text.h"

#include "langmon/monitor_globals.h"

bool StartsWithNoCase(LPCWSTR text, LPCWSTR prefix) {
  if (!text || !prefix) return false;
  int n = lstrlenW(prefix);
  // Makes sure the text has n characters before the fixed-length comparison reads them; "AB"
  // against "ABC" stops at i = 2.
  for (int i = 0; i < n; ++i)
    if (!text[i]) return false;
  return CompareStringOrdinal(text, n, prefix, n, TRUE) == CSTR_EQUAL;
}

LPCWSTR LmVersionText() { return u"Ver8.10"; }

int ModuleDirectory(LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  buffer[0] = 0;
  WCHAR path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(LmModuleHandle(), path, MAX_PATH);
  // A result of MAX_PATH means the path was cut, so its folder cannot be relied on.
  if (n == 0 || n >= MAX_PATH) return 0;
  int cut = static_cast<int>(n);
  while (cut > 0 && path[cut - 1] != u'\\') --cut;
  if (cut == 0 || cut - 1 >= chars) return 0;
  // For "C:\a\b.dll" cut is 5: the backslash at index 4 becomes the terminator and the length
  // returned is 4.
  path[cut - 1] = 0;
  lstrcpynW(buffer, path, chars);
  return cut - 1;
}

DWORD TicksBetween(DWORD start, DWORD now) { return now - start; }  // unsigned: wraps with the counter

DWORD TicksSince(DWORD start) { return TicksBetween(start, GetTickCount()); }

void* ReallocGlobal(void* block, SIZE_T bytes) { return GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT); }

BOOL ReleaseGlobal(void* block) { return GlobalFree(block) == nullptr; }

int LmLoadString(UINT id, LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  int n = LoadStringW(LmModuleHandle(), id, buffer, chars);
  if (n <= 0) buffer[0] = 0;
  return n > 0 ? n : 0;
}
