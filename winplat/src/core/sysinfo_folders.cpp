// The Windows and system folders and the temporary folder, with the folder queries' size rules.
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/api_edge.h"
#include "base/paths.h"
#include "core/codepage_text.h"
#include "core/environment_store.h"
#include "core/sysinfo_facts.h"

namespace si = winplat::sysinfo;
namespace cp = winplat::codepage;

namespace {

UINT folder_w(const char16_t* path, LPWSTR buffer, UINT size) {
  return si::copy_folder(std::u16string(path), buffer, size);
}

UINT folder_a(const char16_t* path, LPSTR buffer, UINT size) {
  return si::copy_folder(cp::to_narrow(path), buffer, size);
}

// TMP, else TEMP, else USERPROFILE, else the Windows folder, as a full path with a trailing backslash.
// The folder is created on the machine so callers can put files in it right away.
std::u16string temp_path() {
  namespace env = winplat::environment;
  std::optional<std::u16string> path = env::get(u"TMP");
  if (!path || path->empty()) path = env::get(u"TEMP");
  if (!path || path->empty()) path = env::get(u"USERPROFILE");
  if (!path || path->empty()) path = si::kWindowsDir;
  if (auto full = winplat::paths::full_path(*path)) path = *full;
  if (path->back() != u'\\') *path += u'\\';
  if (auto host = winplat::paths::to_host(*path)) {
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
  }
  return *path;
}

}  // namespace

WINBASEAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemDirectoryW", 0, [&]() -> UINT {
  return folder_w(si::kSystemDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemDirectoryA", 0, [&]() -> UINT {
  return folder_a(si::kSystemDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetWindowsDirectoryW", 0, [&]() -> UINT {
  return folder_w(si::kWindowsDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetWindowsDirectoryA", 0, [&]() -> UINT {
  return folder_a(si::kWindowsDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemWindowsDirectoryW", 0, [&]() -> UINT {
  return folder_w(si::kWindowsDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetSystemWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemWindowsDirectoryA", 0, [&]() -> UINT {
  return folder_a(si::kWindowsDir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetSystemWow64DirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemWow64DirectoryW", 0, [&]() -> UINT {
  return folder_w(si::kWow64Dir, lpBuffer, uSize);
  });
}
WINBASEAPI UINT WINAPI GetSystemWow64DirectoryA(LPSTR lpBuffer, UINT uSize) {
  return winplat::edge::call("GetSystemWow64DirectoryA", 0, [&]() -> UINT {
  return folder_a(si::kWow64Dir, lpBuffer, uSize);
  });
}

WINBASEAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return winplat::edge::call("GetTempPathW", 0, [&]() -> DWORD {
    return si::copy_folder(temp_path(), lpBuffer, nBufferLength);
  });
}

WINBASEAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  return winplat::edge::call("GetTempPathA", 0, [&]() -> DWORD {
    return si::copy_folder(cp::to_narrow(temp_path()), lpBuffer, nBufferLength);
  });
}
