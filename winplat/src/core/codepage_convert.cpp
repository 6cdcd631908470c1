// MultiByteToWideChar and WideCharToMultiByte: Windows' argument rules, size queries and errors around
// the conversion loops.
#include <windows.h>

#include <cstring>
#include <new>

#include "base/api_edge.h"
#include "core/codepage_codec.h"

namespace cp = winplat::codepage;

namespace {

constexpr DWORD kMbTableFlags = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
constexpr DWORD kWcTableFlags = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Source and destination counts as Windows checks them: -1 means "through the NUL", 0 is no input.
bool bad_counts(const void* src, int src_count, const void* dst, int dst_count) {
  return !src || src_count == 0 || src_count < -1 || dst_count < 0 || (dst_count > 0 && !dst) || (dst && src == dst);
}

DWORD mb_flags_error(UINT code_page, DWORD flags) {
  if (code_page == CP_UTF8) return (flags & ~DWORD{MB_ERR_INVALID_CHARS}) ? ERROR_INVALID_FLAGS : ERROR_SUCCESS;
  if (flags & ~kMbTableFlags) return ERROR_INVALID_FLAGS;
  if ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE)) return ERROR_INVALID_FLAGS;
  return ERROR_SUCCESS;
}

DWORD wc_flags_error(UINT code_page, DWORD flags) {
  DWORD allowed = code_page == CP_UTF8 ? DWORD{WC_ERR_INVALID_CHARS} : kWcTableFlags;
  return (flags & ~allowed) ? ERROR_INVALID_FLAGS : ERROR_SUCCESS;
}

// The caller's default character; a lead byte followed by a trail byte is a double-byte one.
cp::EncodeOptions encode_options(const cp::Table& t, DWORD flags, LPCCH default_char) {
  cp::EncodeOptions opt;
  opt.best_fit = !(flags & WC_NO_BEST_FIT_CHARS);
  opt.default_char[0] = t.default_char;
  if (!default_char) return opt;
  opt.default_char[0] = static_cast<BYTE>(default_char[0]);
  if (!t.dbcs || !t.lead[opt.default_char[0]]) return opt;
  auto second = static_cast<BYTE>(default_char[1]);
  if (t.valid_trail(second)) {
    opt.default_char[1] = second;
    opt.default_len = 2;
  }
  return opt;
}

int finish(DWORD error, size_t count) { return error == ERROR_SUCCESS ? static_cast<int>(count) : fail(error); }

}  // namespace

WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  return winplat::edge::call("MultiByteToWideChar", 0, [&]() -> int {
  try {
    if (bad_counts(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) return fail(ERROR_INVALID_PARAMETER);
    UINT code_page = cp::resolve(CodePage);
    const cp::Table* t = code_page == CP_UTF8 ? nullptr : cp::table(code_page);
    if (!t && code_page != CP_UTF8) return fail(ERROR_INVALID_PARAMETER);
    if (DWORD e = mb_flags_error(code_page, dwFlags)) return fail(e);
    size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::span<const BYTE> in(reinterpret_cast<const BYTE*>(lpMultiByteStr), length);
    cp::Sink<WCHAR> out(lpWideCharStr, static_cast<size_t>(cchWideChar));
    bool strict = dwFlags & MB_ERR_INVALID_CHARS;
    DWORD error = t ? cp::decode_table(*t, in, strict, out) : cp::decode_utf8(in, strict, out);
    return finish(error, out.count());
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  });
}

WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  return winplat::edge::call("WideCharToMultiByte", 0, [&]() -> int {
  try {
    if (bad_counts(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) return fail(ERROR_INVALID_PARAMETER);
    UINT code_page = cp::resolve(CodePage);
    const cp::Table* t = code_page == CP_UTF8 ? nullptr : cp::table(code_page);
    if (!t && code_page != CP_UTF8) return fail(ERROR_INVALID_PARAMETER);
    if (DWORD e = wc_flags_error(code_page, dwFlags)) return fail(e);
    if (!t && (lpDefaultChar || lpUsedDefaultChar)) return fail(ERROR_INVALID_PARAMETER);
    size_t length =
        cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    std::u16string_view in(lpWideCharStr, length);
    cp::Sink<CHAR> out(lpMultiByteStr, static_cast<size_t>(cbMultiByte));
    if (!t) {
      DWORD error = cp::encode_utf8(in, dwFlags & WC_ERR_INVALID_CHARS, out);
      return finish(error, out.count());
    }
    bool used_default = false;
    DWORD error = cp::encode_table(*t, in, encode_options(*t, dwFlags, lpDefaultChar), out, used_default);
    if (lpUsedDefaultChar) *lpUsedDefaultChar = used_default ? TRUE : FALSE;
    return finish(error, out.count());
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    return fail(ERROR_INVALID_PARAMETER);
  }
  });
}
