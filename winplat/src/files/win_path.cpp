#include "files/win_path.h"

#include <system_error>

#include "base/paths.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::files {
namespace {

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }

bool reserved(char16_t c, bool wildcard_ok) {
  if (c < 0x20) return true;
  switch (c) {
    case u'<': case u'>': case u':': case u'"': case u'|':
      return true;
    case u'?': case u'*':
      return !wildcard_ok;
    default:
      return false;
  }
}

// Checks the components after "C:"; wildcards only in the last one when allowed.
bool valid_components(std::u16string_view rest, bool wildcards) {
  size_t last_sep = rest.find_last_of(u"\\");
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == u'\\') continue;
    bool in_leaf = last_sep == std::u16string_view::npos || i > last_sep;
    if (reserved(rest[i], wildcards && in_leaf)) return false;
  }
  return true;
}

bool is_unc(std::u16string_view p) {
  if (p.size() < 2 || !is_sep(p[0]) || !is_sep(p[1])) return false;
  return !(p.size() >= 4 && (p[2] == u'?' || p[2] == u'.') && is_sep(p[3]));
}

}  // namespace

std::u16string_view WinPath::leaf() const {
  if (is_root()) return {};
  std::u16string_view f(full);
  return f.substr(f.rfind(u'\\') + 1);
}

std::u16string WinPath::parent() const {
  if (is_root()) return full;
  size_t cut = full.rfind(u'\\');
  return cut <= 2 ? full.substr(0, 3) : full.substr(0, cut);
}

bool is_device_path(std::u16string_view path) {
  return path.size() >= 4 && is_sep(path[0]) && is_sep(path[1]) && path[2] == u'.' && is_sep(path[3]);
}

DWORD resolve_path(std::u16string_view path, WinPath& out, bool wildcards) {
  if (path.empty()) return ERROR_PATH_NOT_FOUND;
  if (is_unc(path)) return ERROR_BAD_NETPATH;
  auto full = paths::full_path(path);
  if (!full) return ERROR_PATH_NOT_FOUND;
  if (!valid_components(std::u16string_view(*full).substr(2), wildcards)) return ERROR_INVALID_NAME;
  auto host = paths::to_host(*full);
  if (!host) return ERROR_PATH_NOT_FOUND;
  out.full = std::move(*full);
  out.host = std::move(*host);
  return ERROR_SUCCESS;
}

DWORD resolve_path(const WCHAR* path, WinPath& out, bool wildcards) {
  return resolve_path(wview(path), out, wildcards);
}

bool parent_exists(const WinPath& p) {
  std::error_code ec;
  return fs::is_directory(p.host.parent_path(), ec);
}

DWORD missing_error(const WinPath& p) { return parent_exists(p) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND; }

}  // namespace winplat::files
