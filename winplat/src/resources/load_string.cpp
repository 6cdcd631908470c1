// LoadStringW and LoadStringA.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "modules/api_edge.h"
#include "resources/string_table.h"

using winplat::modules::fail;

WINBASEAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  return winplat::edge::call("LoadStringW", 0, [&]() -> int {
    if (!lpBuffer || cchBufferMax < 0) return fail(0, ERROR_INVALID_PARAMETER);
    auto text = winplat::resources::find_string(hInstance, uID);
    if (cchBufferMax == 0) {  // the caller gets the read-only string itself
      if (!text) return 0;
      *reinterpret_cast<const WCHAR**>(lpBuffer) = text->data();
      return static_cast<int>(text->size());
    }
    size_t n = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax - 1)) : 0;
    if (n) std::memcpy(lpBuffer, text->data(), n * sizeof(WCHAR));
    lpBuffer[n] = 0;
    return static_cast<int>(n);
  });
}

WINBASEAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  return winplat::edge::call("LoadStringA", 0, [&]() -> int {
    if (!lpBuffer || cchBufferMax <= 0) return fail(0, ERROR_INVALID_PARAMETER);
    auto text = winplat::resources::find_string(hInstance, uID);
    // Truncation keeps whole characters: a lead byte never ends the copy.
    std::u16string_view wide = text ? std::u16string_view(*text) : std::u16string_view();
    return static_cast<int>(winplat::codepage::narrow_into(wide, lpBuffer, static_cast<size_t>(cchBufferMax)).bytes);
  });
}
