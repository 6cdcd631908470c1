/*
 * Loads a string from the monitor's module, refusing sizes below 1 because LoadStringW treats 0
 * specially.
 */
#include "langmon/message_text.h"

#include "langmon/monitor_globals.h"

int LoadMessageText(DWORD id, LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  buffer[0] = 0;
  int n = LoadStringW(LmModuleHandle(), UINT(id), buffer, chars);
  if (n <= 0) buffer[0] = 0;
  return n > 0 ? n : 0;
}
