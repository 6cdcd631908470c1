// The Xcv handles the spooler service holds for its clients: each one a monitor's XcvOpenPort handle,
// usable only by the process that opened it.
#pragma once
#include <windows.h>

#include <map>
#include <mutex>
#include <optional>

#include "spoolsv/monitor_library.h"

namespace winplat::spoolsv {

class XcvTable {
 public:
  struct Entry {
    MonitorLibrary* monitor = nullptr;
    HANDLE xcv = nullptr;
    DWORD owner_pid = 0;
  };
  DWORD add(const Entry& e);
  // The entry, when `pid` opened it.
  std::optional<Entry> find(DWORD id, DWORD pid);
  std::optional<Entry> take(DWORD id, DWORD pid);
  // XcvClosePort on every handle still open.
  void close_all();

 private:
  std::mutex lock_;
  std::map<DWORD, Entry> entries_;
  DWORD next_ = 1;
};

}  // namespace winplat::spoolsv
