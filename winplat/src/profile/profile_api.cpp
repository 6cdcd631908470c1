// The profile functions (W forms) and win.ini.
#include <windows.h>

#include <new>

#include "base/api_edge.h"
#include "base/multi_sz.h"
#include "base/utf16.h"
#include "profile/profile_file.h"
#include "profile/profile_read.h"

using namespace winplat::profile;

namespace {

BOOL write_profile(const WCHAR* file, const std::function<void(ProfileDocument&)>& edit) {
  try {
    auto host = host_file(winplat::wview(profile_name(file)));
    DWORD rc = host ? update_profile(*host, edit) : ERROR_PATH_NOT_FOUND;
    if (rc == ERROR_SUCCESS) return TRUE;
    SetLastError(rc);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return FALSE;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                                 LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  return winplat::edge::call("GetPrivateProfileStringW", 0, [&]() -> DWORD {
    ProfileAnswer a = string_answer(lpAppName, lpKeyName, lpDefault, lpFileName);
    return copy_answer(a, a.items, lpReturnedString, nSize);
  });
}

WINBASEAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  return winplat::edge::always("GetPrivateProfileIntW", static_cast<UINT>(nDefault), [&]() -> UINT {
  try {
    return int_answer(lpAppName, lpKeyName, nDefault, lpFileName);
  } catch (const std::bad_alloc&) {
    return static_cast<UINT>(nDefault);
  }
  });
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                                  LPCWSTR lpFileName) {
  return winplat::edge::call("GetPrivateProfileSectionW", 0, [&]() -> DWORD {
    auto host = host_file(winplat::wview(profile_name(lpFileName)));
    LoadedProfile p = host ? read_profile(*host) : LoadedProfile{};
    return copy_list(p.doc.entries(winplat::wview(lpAppName)), lpReturnedString, nSize);
  });
}

WINBASEAPI DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  return winplat::edge::call("GetPrivateProfileSectionNamesW", 0, [&]() -> DWORD {
    auto host = host_file(winplat::wview(profile_name(lpFileName)));
    LoadedProfile p = host ? read_profile(*host) : LoadedProfile{};
    return copy_list(p.doc.section_names(), lpszReturnBuffer, nSize);
  });
}

WINBASEAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                                  LPCWSTR lpFileName) {
  return winplat::edge::call("WritePrivateProfileStringW", FALSE, [&]() -> BOOL {
  // All NULL asks to flush a cache; every write here already reached the file.
  if (!lpAppName && !lpKeyName && !lpString) return TRUE;
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string app(lpAppName), key(winplat::wview(lpKeyName)), text(winplat::wview(lpString));
  return write_profile(lpFileName, [&](ProfileDocument& doc) {
    if (!lpKeyName)
      doc.erase_section(app);
    else if (!lpString)
      doc.erase_key(app, key);
    else
      doc.set(app, key, text);
  });
  });
}

WINBASEAPI BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  return winplat::edge::call("WritePrivateProfileSectionW", FALSE, [&]() -> BOOL {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string app(lpAppName);
  std::vector<std::u16string> lines = winplat::split_multi_sz(lpString);
  return write_profile(lpFileName, [&](ProfileDocument& doc) {
    if (!lpString)
      doc.erase_section(app);
    else
      doc.replace_section(app, lines);
  });
  });
}

WINBASEAPI DWORD WINAPI GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                          LPWSTR lpReturnedString, DWORD nSize) {
  return winplat::edge::call("GetProfileStringW", 0, [&]() -> DWORD {
  return GetPrivateProfileStringW(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, u"win.ini");
  });
}

WINBASEAPI UINT WINAPI GetProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault) {
  return winplat::edge::always("GetProfileIntW", static_cast<UINT>(nDefault), [&]() -> UINT {
  return GetPrivateProfileIntW(lpAppName, lpKeyName, nDefault, u"win.ini");
  });
}

WINBASEAPI BOOL WINAPI WriteProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString) {
  return winplat::edge::call("WriteProfileStringW", FALSE, [&]() -> BOOL {
  return WritePrivateProfileStringW(lpAppName, lpKeyName, lpString, u"win.ini");
  });
}
