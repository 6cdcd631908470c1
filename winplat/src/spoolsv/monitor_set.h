// The monitors of the running spooler service: every key under Control\Print\Monitors with a "Driver"
// value, loaded once; a monitor registered later is loaded when it is first asked for.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "spoolsv/monitor_library.h"

namespace winplat::spoolsv {

class MonitorSet {
 public:
  // Loads every registered monitor that is not loaded yet (failures are tried again on the next call).
  void load_registered();
  // The monitor of that name (without case), loading it when needed; nullptr with `error` set.
  MonitorLibrary* find(std::u16string_view name, DWORD& error);
  // The port monitor that lists `port` (language monitors own no ports); nullptr when none does.
  MonitorLibrary* owner_of(std::u16string_view port);
  std::vector<MonitorLibrary*> all();
  // Shuts every monitor down and releases its library.
  void unload();

 private:
  MonitorLibrary* find_locked(std::u16string_view name, DWORD& error);

  std::mutex lock_;
  std::map<std::u16string, std::unique_ptr<MonitorLibrary>> loaded_;  // by upper-case name
};

}  // namespace winplat::spoolsv
