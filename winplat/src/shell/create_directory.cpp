// SHCreateDirectoryExW: a folder with every missing folder above it, through CreateDirectoryW so each
// one is checked against and takes the rights of the folder it is made in.
#include <shlobj.h>

#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"

namespace {

constexpr size_t kMaxPath = 248;  // characters, with the terminator

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool fully_qualified(std::u16string_view p) {
  bool drive = p.size() >= 3 && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')) && p[1] == u':' &&
               is_separator(p[2]);
  return drive || (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1]));
}

enum class Kind { kNone, kFolder, kFile };

Kind kind_of(const std::u16string& path) {
  DWORD attrs = GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return Kind::kNone;
  return (attrs & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kFile;
}

DWORD create_all(std::u16string_view path, const SECURITY_ATTRIBUTES* psa) {
  if (!fully_qualified(path)) return ERROR_BAD_PATHNAME;
  if (path.size() + 1 > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
  while (path.size() > 3 && is_separator(path.back())) path.remove_suffix(1);
  for (size_t at = 3; at <= path.size(); ++at) {
    if (at < path.size() && (!is_separator(path[at]) || is_separator(path[at - 1]))) continue;
    bool last = at == path.size();
    std::u16string prefix(path.substr(0, at));
    Kind kind = kind_of(prefix);
    if (kind == Kind::kFolder) {
      if (last) return ERROR_ALREADY_EXISTS;
      continue;
    }
    if (kind == Kind::kFile) return last ? ERROR_FILE_EXISTS : ERROR_PATH_NOT_FOUND;
    if (!CreateDirectoryW(prefix.c_str(), last ? const_cast<SECURITY_ATTRIBUTES*>(psa) : nullptr))
      return GetLastError();
  }
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI int WINAPI SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa) {
  // The result is also the last error, success included.
  DWORD err = winplat::edge::status("SHCreateDirectoryExW", [&]() -> DWORD {
    return pszPath ? create_all(winplat::wview(pszPath), psa) : ERROR_BAD_PATHNAME;
  });
  SetLastError(err);
  return static_cast<int>(err);
}
