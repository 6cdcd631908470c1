// The simulated restart: what the session manager does with PendingFileRenameOperations at boot.
#include <winplat/files_control.h>

#include <unistd.h>

#include <cstdio>

#include "base/utf16.h"
#include "files/attribute_store.h"
#include "files/pending_renames_store.h"
#include "files/win_path.h"

namespace winplat::files {
namespace {

std::u16string_view strip(std::u16string_view s, std::u16string_view prefix) {
  if (s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

bool delete_at_boot(const WinPath& p) {
  auto info = host_info(p.host);
  if (!info) return false;
  int rc = info->is_dir ? ::rmdir(p.host.c_str()) : ::unlink(p.host.c_str());
  if (rc == 0) forget_file(info->key);
  return rc == 0;
}

bool rename_at_boot(const WinPath& src, const WinPath& dst, bool replace) {
  auto source = host_info(src.host);
  if (!source) return false;
  std::filesystem::path target = dst.host;
  auto existing = host_info(dst.host);
  if (existing && existing->key == source->key) {
    target = dst.host.parent_path() / to_utf8(dst.leaf());
    existing.reset();
  }
  if (existing && (!replace || existing->is_dir)) return false;
  if (std::rename(src.host.c_str(), target.c_str()) != 0) return false;
  if (existing) forget_file(existing->key);
  return true;
}

bool apply(const std::u16string& source, const std::u16string& target) {
  WinPath src;
  if (resolve_path(strip(source, u"\\??\\"), src) != ERROR_SUCCESS) return false;
  if (target.empty()) return delete_at_boot(src);
  std::u16string_view to = target;
  bool replace = to.starts_with(u"!");
  WinPath dst;
  if (resolve_path(strip(strip(to, u"!"), u"\\??\\"), dst) != ERROR_SUCCESS) return false;
  return rename_at_boot(src, dst, replace);
}

}  // namespace
}  // namespace winplat::files

namespace winplat {

std::vector<std::pair<std::u16string, std::u16string>> PendingRenames() { return files::read_pending_renames(); }

size_t SimulateReboot() {
  size_t done = 0;
  files::with_pending_renames_lock([&] {
    for (const auto& [source, target] : files::read_pending_renames())
      if (files::apply(source, target)) ++done;
    files::write_pending_renames({});
  });
  return done;
}

}  // namespace winplat
