// The bounded string operations of the bidi entries: whatever a document or the spooler hands over,
// a text never runs past its field and always ends with a NUL.
#include <strsafe.h>

#include <cstdarg>

#include "bidi_strings.h"

#include "bidi_schema_entry.h"

int BidiCopyString(WCHAR* dest, size_t size, const WCHAR* source) {
  if (!dest || !source || size == 0) return -1;
  size_t n = 0;
  while (n + 1 < size && source[n]) {
    dest[n] = source[n];
    ++n;
  }
  dest[n] = 0;
  return 0;
}

int BidiAppendPath(WCHAR* path, const WCHAR* tail) {
  if (!path || !tail) return -1;
  size_t used = 0;
  while (used < kBidiPathChars && path[used]) ++used;
  if (used == kBidiPathChars) {  // not terminated: end it at the field's last character
    path[kBidiPathChars - 1] = 0;
    return 0;
  }
  return BidiCopyString(path + used, kBidiPathChars - used, tail);
}

int BidiFormatString(WCHAR* dest, size_t size, const WCHAR* format, ...) {
  if (!dest || !format || size == 0) return -1;
  va_list args;
  va_start(args, format);
  HRESULT hr = StringCchVPrintfW(dest, size, format, args);
  va_end(args);
  if (FAILED(hr) && hr != STRSAFE_E_INSUFFICIENT_BUFFER) dest[0] = 0;
  return 0;
}
