#include <cstdarg>

#include <windows.h>

#include "driver/common/print_log.h"
#include "driver/common/string_helpers.h"

namespace {

// Each line is formatted into a buffer of this size and cut to it.
constexpr int kTraceBytes = 264;
// wvsprintfA stores at most 1024 characters with the terminator.
constexpr int kFormatterBytes = 1025;

void EmitLine(LPCSTR format, ...) {
  char text[kFormatterBytes] = {};
  va_list args;
  va_start(args, format);
  wvsprintfA(text, format, args);
  va_end(args);
  char line[kTraceBytes];
  BoundedCopyNarrow(line, text, kTraceBytes);
  OutputDebugStringA(line);
}

LPCSTR FileNamePart(LPCSTR path) {
  LPCSTR name = path ? path : "";
  for (LPCSTR p = name; *p; ++p)
    if (*p == '\\') name = p + 1;
  return name;
}

}  // namespace

void DebugTrace(LPCSTR message, INT32 value, LPCSTR sourcePath, int line, LPCSTR tag1, LPCSTR tag2) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EmitLine("[%s-%s]%s(%d):[%04d%02d%02d-%02d:%02d:%02d]\r\n", tag1 ? tag1 : "", tag2 ? tag2 : "",
           FileNamePart(sourcePath), line, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  if (message && *message) EmitLine("\t%s(%d:0x%X)\r\n", message, value, value);
}
