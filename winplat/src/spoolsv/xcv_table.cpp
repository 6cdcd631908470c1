#include "spoolsv/xcv_table.h"

namespace winplat::spoolsv {

DWORD XcvTable::add(const Entry& e) {
  std::lock_guard guard(lock_);
  DWORD id = next_++;
  entries_[id] = e;
  return id;
}

std::optional<XcvTable::Entry> XcvTable::find(DWORD id, DWORD pid) {
  std::lock_guard guard(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner_pid != pid) return std::nullopt;
  return it->second;
}

std::optional<XcvTable::Entry> XcvTable::take(DWORD id, DWORD pid) {
  std::lock_guard guard(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.owner_pid != pid) return std::nullopt;
  Entry e = it->second;
  entries_.erase(it);
  return e;
}

void XcvTable::close_all() {
  std::map<DWORD, Entry> open;
  {
    std::lock_guard guard(lock_);
    open.swap(entries_);
  }
  for (auto& [id, e] : open)
    if (e.monitor->calls().pfnXcvClosePort) e.monitor->calls().pfnXcvClosePort(e.xcv);
}

}  // namespace winplat::spoolsv
