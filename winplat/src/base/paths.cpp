#include "base/paths.h"

#include <mutex>
#include <vector>

#include "base/machine.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::paths {
namespace {

constexpr const char16_t* kInitialDirectory = u"C:\\Windows\\System32";
std::mutex g_cwd_lock;
std::u16string g_cwd = kInitialDirectory;

// A process moved to another machine starts over in that machine's initial directory.
const bool g_cwd_reset_registered = [] {
  OnMachineSwitch([] {
    std::lock_guard guard(g_cwd_lock);
    g_cwd = kInitialDirectory;
  });
  return true;
}();

bool is_sep(char16_t c) { return c == u'\\' || c == u'/'; }

// Splits "a\b/c" into components, dropping empty ones and resolving "." and "..", never above the root.
std::vector<std::u16string> components(std::u16string_view rest, std::vector<std::u16string> base = {}) {
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !is_sep(rest[j])) ++j;
    std::u16string part(rest.substr(i, j - i));
    // Windows drops trailing dots and spaces from a component.
    while (!part.empty() && (part.back() == u'.' || part.back() == u' ') && part != u"." && part != u"..")
      part.pop_back();
    if (part == u"..") {
      if (!base.empty()) base.pop_back();
    } else if (!part.empty() && part != u".") {
      base.push_back(part);
    }
    i = j + 1;
  }
  return base;
}

std::u16string join(const std::vector<std::u16string>& parts) {
  std::u16string out = u"C:";
  for (const auto& p : parts) out += u"\\" + p;
  if (parts.empty()) out += u"\\";
  return out;
}

bool has_drive(std::u16string_view p) { return p.size() >= 2 && p[1] == u':'; }

}  // namespace

std::optional<std::u16string> full_path(std::u16string_view path) {
  if (path.empty()) return std::nullopt;
  if (path.substr(0, 4) == u"\\\\?\\" || path.substr(0, 4) == u"//?/") path.remove_prefix(4);
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) return std::nullopt;  // UNC or device
  if (has_drive(path)) {
    if (fold_upper(path[0]) != u'C') return std::nullopt;
    std::u16string_view rest = path.substr(2);
    if (!rest.empty() && is_sep(rest[0])) return join(components(rest));
    // "C:file" is relative to the current directory of drive C:
    return join(components(rest, components(current_directory().substr(2))));
  }
  if (is_sep(path[0])) return join(components(path));
  return join(components(path, components(current_directory().substr(2))));
}

std::optional<fs::path> to_host(std::u16string_view path) {
  auto full = full_path(path);
  if (!full) return std::nullopt;
  fs::path host = machine::drive_c();
  bool exists = true;
  for (const auto& part : components(std::u16string_view(*full).substr(2))) {
    std::string name = to_utf8(part);
    if (exists) {
      std::error_code ec;
      if (fs::exists(host / name, ec)) {
        host /= name;
        continue;
      }
      std::optional<std::string> match;
      for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equal_nocase(from_utf8(candidate), part)) {
          match = candidate;
          break;
        }
      }
      if (match) {
        host /= *match;
        continue;
      }
      exists = false;
    }
    host /= name;
  }
  return host;
}

std::optional<std::u16string> to_windows(const fs::path& host) {
  fs::path base = fs::weakly_canonical(machine::drive_c());
  fs::path target = fs::weakly_canonical(fs::absolute(host));
  auto rel = target.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  std::u16string out = u"C:";
  if (rel == ".") return std::u16string(u"C:\\");
  for (const auto& part : rel) out += u"\\" + from_utf8(part.string());
  return out;
}

std::u16string current_directory() {
  std::lock_guard guard(g_cwd_lock);
  return g_cwd;
}

bool set_current_directory(std::u16string_view path) {
  auto full = full_path(path);
  if (!full) return false;
  std::lock_guard guard(g_cwd_lock);
  g_cwd = *full;
  return true;
}

}  // namespace winplat::paths
