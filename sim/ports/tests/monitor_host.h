// What the spooler does for a port monitor, done by a test: the library copied into the machine's system
// folder, loaded, and started with InitializePrintMonitor2 and a MONITORINIT whose MONITORREG works on
// HKLM\SYSTEM\CurrentControlSet\Control\Print\Monitors\<name>.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <string>
#include <vector>

namespace ports_test {

class MonitorHost {
 public:
  // `library` is the build's file; false with `error` when it cannot be loaded or started.
  bool Load(const std::string& library, std::u16string_view name, std::string* error);
  ~MonitorHost();

  const MONITOR2& fn() const { return *table_; }
  HANDLE monitor() const { return monitor_; }
  PFN_InitializePrintMonitor2 entry() const { return entry_; }
  // EnumPorts level 1 or 2: the port names (level 2: "name|monitor|description").
  std::vector<std::u16string> Ports(DWORD level);

 private:
  HMODULE module_ = nullptr;
  HKEY root_ = nullptr;
  MONITORINIT init_{};
  MONITOR2* table_ = nullptr;
  PFN_InitializePrintMonitor2 entry_ = nullptr;
  HANDLE monitor_ = nullptr;
};

// Copies the build's monitor library into the machine's System32; its Windows path.
std::u16string InstallMonitorLibrary(const std::string& library);

}  // namespace ports_test
