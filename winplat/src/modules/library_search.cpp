#include "modules/library_search.h"

#include <vector>

#include "base/paths.h"
#include "base/utf16.h"
#include "modules/virtual_registry.h"

namespace fs = std::filesystem;

namespace winplat::modules {
namespace {

constexpr std::u16string_view kSystem32 = u"C:\\Windows\\System32";
constexpr std::u16string_view kWindows = u"C:\\Windows";
constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                               LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

std::u16string folder_of(std::u16string_view path) {
  size_t slash = path.find_last_of(u'\\');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(0, slash));
}

std::u16string_view leaf_of(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The folders in Windows' order: with safe search mode the current directory comes after the system's.
std::vector<std::u16string> search_folders(DWORD flags) {
  std::u16string app = folder_of(program_path());
  if (!(flags & kSearchFlags)) return {app, std::u16string(kSystem32), std::u16string(kWindows), paths::current_directory()};
  std::vector<std::u16string> out;
  if (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) out.push_back(app);
  if (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) out.emplace_back(kSystem32);
  return out;
}

bool regular_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// A file that exists: its host path and its Windows path with the case it has on disk.
bool locate(std::u16string_view windows_path, Found& out) {
  auto host = paths::to_host(windows_path);
  if (!host || !regular_file(*host)) return false;
  out.host = *host;
  auto win = paths::to_windows(*host);
  out.path = win ? *win : std::u16string(windows_path);
  return true;
}

DWORD found_virtual(const VirtualModule& v, Found& out) {
  if (virtual_hidden(v)) return ERROR_MOD_NOT_FOUND;
  out.virt = &v;
  return ERROR_SUCCESS;
}

DWORD find_by_path(std::u16string_view name, bool as_data, Found& out) {
  auto full = paths::full_path(name);
  if (!full) return ERROR_MOD_NOT_FOUND;
  if (const VirtualModule* v = find_virtual(leaf_of(*full)); v && equal_nocase(folder_of(*full), kSystem32))
    return found_virtual(*v, out);
  if (!as_data) {
    if (Module* m = find_loaded_by_path(*full)) {
      out.loaded = m;
      return ERROR_SUCCESS;
    }
  }
  if (!locate(*full, out)) return ERROR_MOD_NOT_FOUND;
  if (!as_data) out.loaded = find_loaded_by_host(out.host);
  return ERROR_SUCCESS;
}

}  // namespace

bool has_directory(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

std::u16string library_file_name(std::u16string_view name) {
  std::u16string out(name);
  if (!out.empty() && out.back() == u'.') {
    out.pop_back();
    return out;
  }
  if (leaf_of(out).find(u'.') == std::u16string_view::npos) out += u".dll";
  return out;
}

DWORD find_library(std::u16string_view name, DWORD flags, bool as_data, Found& out) {
  if (has_directory(name)) return find_by_path(name, as_data, out);
  std::u16string file = library_file_name(name);
  if (const VirtualModule* v = find_virtual(file)) return found_virtual(*v, out);
  if (!as_data) {
    if (Module* m = find_loaded_by_name(file)) {
      out.loaded = m;
      return ERROR_SUCCESS;
    }
  }
  for (const auto& folder : search_folders(flags)) {
    if (!locate(folder + u"\\" + file, out)) continue;
    if (!as_data) out.loaded = find_loaded_by_host(out.host);
    return ERROR_SUCCESS;
  }
  return ERROR_MOD_NOT_FOUND;
}

}  // namespace winplat::modules
