#include "afx_string.h"

#include <cstdarg>

#include "afxwin.h"

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args) {
  text_.clear();
  if (!format) return;
  va_list measure;
  va_copy(measure, args);
  const int length = _vscwprintf(format, measure);
  va_end(measure);
  if (length <= 0) return;
  std::u16string out(static_cast<size_t>(length) + 1, u'\0');
  const int written = _vsnwprintf(out.data(), out.size(), format, args);
  if (written < 0) return;
  out.resize(static_cast<size_t>(written));
  text_ = std::move(out);
}

BOOL CString::LoadString(UINT id) {
  text_.clear();
  const WCHAR* text = nullptr;
  // A buffer size of 0 hands back a pointer to the resource's own text.
  const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return FALSE;
  text_.assign(text, static_cast<size_t>(length));
  return TRUE;
}
