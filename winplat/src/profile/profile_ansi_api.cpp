// The A forms: text converted with the ANSI code page, buffers counted in bytes.
#include <windows.h>

#include <new>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "profile/profile_read.h"

using namespace winplat::profile;
using Wide = winplat::codepage::WideArg;

WINBASEAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                                 LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  return winplat::edge::call("GetPrivateProfileStringA", 0, [&]() -> DWORD {
    Wide app(lpAppName), key(lpKeyName), def(lpDefault), file(lpFileName);
    ProfileAnswer a = string_answer(app.get(), key.get(), def.get(), file.get());
    std::vector<std::string> items;
    for (const auto& item : a.items) items.push_back(winplat::codepage::to_narrow(item, CP_ACP));
    return copy_answer(a, items, lpReturnedString, nSize);
  });
}

WINBASEAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  return winplat::edge::always("GetPrivateProfileIntA", static_cast<UINT>(nDefault), [&]() -> UINT {
  try {
    Wide app(lpAppName), key(lpKeyName), file(lpFileName);
    return int_answer(app.get(), key.get(), nDefault, file.get());
  } catch (const std::bad_alloc&) {
    return static_cast<UINT>(nDefault);
  }
  });
}

WINBASEAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                                  LPCSTR lpFileName) {
  return winplat::edge::call("WritePrivateProfileStringA", FALSE, [&]() -> BOOL {
    Wide app(lpAppName), key(lpKeyName), text(lpString), file(lpFileName);
    return WritePrivateProfileStringW(app.get(), key.get(), text.get(), file.get());
  });
}
