#include "files/find_files.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/utf16.h"
#include "files/attribute_store.h"
#include "files/file_times.h"
#include "files/host_file.h"
#include "files/wildcard.h"
#include "files/win_path.h"

namespace fs = std::filesystem;

namespace winplat::files {
namespace {

// Splits "dir\pattern" before the path is normalised, which would drop a pattern's trailing dot.
void split_spec(std::u16string_view spec, std::u16string& dir, std::u16string& pattern) {
  size_t cut = spec.find_last_of(u"\\/");
  if (cut != std::u16string_view::npos) {
    dir = std::u16string(spec.substr(0, cut + 1));
    pattern = std::u16string(spec.substr(cut + 1));
  } else if (spec.size() >= 2 && spec[1] == u':') {
    dir = std::u16string(spec.substr(0, 2));
    pattern = std::u16string(spec.substr(2));
  } else {
    dir = u".";
    pattern = std::u16string(spec);
  }
}

bool valid_pattern(std::u16string_view p) {
  return std::none_of(p.begin(), p.end(), [](char16_t c) { return c < 0x20 || std::u16string_view(u"<>:\"|").find(c) != std::u16string_view::npos; });
}

WIN32_FIND_DATAW entry(std::u16string_view name, const HostInfo& info, const AttributeSnapshot& table) {
  WIN32_FIND_DATAW d;
  std::memset(&d, 0, sizeof d);
  d.dwFileAttributes = table.attributes(info);
  d.ftCreationTime = to_filetime(table.creation_time(info));
  d.ftLastAccessTime = to_filetime(filetime_from_unix_ns(info.atime_ns));
  d.ftLastWriteTime = to_filetime(filetime_from_unix_ns(info.mtime_ns));
  uint64_t size = info.is_dir ? 0 : info.size;
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size);
  size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
  std::copy_n(name.begin(), n, d.cFileName);
  return d;  // no 8.3 aliases on this machine: cAlternateFileName stays empty
}

struct Listing {
  std::u16string name;
  HostInfo info;
};

std::vector<Listing> list_folder(const WinPath& dir) {
  std::vector<Listing> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir.host, ec), end; !ec && it != end; it.increment(ec)) {
    if (auto info = host_info(it->path())) out.push_back({from_utf8(it->path().filename().string()), *info});
  }
  std::sort(out.begin(), out.end(), [](const Listing& a, const Listing& b) { return compare_nocase(a.name, b.name) < 0; });
  // A folder other than the root lists itself and its parent first.
  if (!dir.is_root()) {
    auto self = host_info(dir.host);
    auto parent = host_info(dir.host.parent_path());
    if (self && parent) out.insert(out.begin(), {{u".", *self}, {u"..", *parent}});
  }
  return out;
}

}  // namespace

DWORD find_entries(const WCHAR* spec, const FindOptions& options, std::vector<WIN32_FIND_DATAW>& out) {
  out.clear();
  std::u16string dir_text, pattern;
  split_spec(wview(spec), dir_text, pattern);
  if (!spec || !*spec) return ERROR_PATH_NOT_FOUND;
  if (!valid_pattern(pattern)) return ERROR_INVALID_NAME;
  WinPath dir;
  DWORD err = resolve_path(dir_text, dir);
  if (err != ERROR_SUCCESS) return err;
  auto info = host_info(dir.host);
  if (!info) return ERROR_PATH_NOT_FOUND;
  if (!info->is_dir) return ERROR_DIRECTORY;
  if (pattern.empty()) return ERROR_FILE_NOT_FOUND;
  AttributeSnapshot table;
  for (const auto& item : list_folder(dir)) {
    if (options.directories_only && !item.info.is_dir) continue;
    if (wildcard_match(pattern, item.name, options.case_sensitive)) out.push_back(entry(item.name, item.info, table));
  }
  return out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

}  // namespace winplat::files
