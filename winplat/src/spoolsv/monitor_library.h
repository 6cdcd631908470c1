// One print monitor loaded into the spooler service: its library from System32 (the "Driver" value of
// Control\Print\Monitors\<name>), started with InitializePrintMonitor2 and a MONITORINIT whose registry
// calls work on that key; Shutdown and the library's release when the object goes.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spool/port_list.h"

namespace winplat::spoolsv {

class MonitorLibrary {
 public:
  // The monitor registered under `name`; nullptr with the Windows error in `error` when it is not
  // registered, its library does not load or it hands back no usable table.
  static std::unique_ptr<MonitorLibrary> load(std::u16string_view name, DWORD& error);
  ~MonitorLibrary();
  MonitorLibrary(const MonitorLibrary&) = delete;
  MonitorLibrary& operator=(const MonitorLibrary&) = delete;

  const std::u16string& name() const { return name_; }
  HANDLE handle() const { return monitor_; }
  // The monitor's table as it handed it back (members past its cbSize are NULL).
  const MONITOR2& calls() const { return table_; }
  // What OpenPortEx of a language monitor stacked over this one receives.
  MONITOR2* lower_table() { return &table_; }
  // A language monitor opens ports over another monitor; a port monitor opens them itself.
  bool is_language_monitor() const { return table_.pfnOpenPortEx && !table_.pfnOpenPort; }

  // The monitor's ports through its EnumPorts (level 2, else level 1); empty when it has none.
  std::vector<spool::PortEntry> ports() const;
  bool has_port(std::u16string_view port) const;

 private:
  MonitorLibrary() = default;

  std::u16string name_;
  HMODULE module_ = nullptr;
  HKEY key_ = nullptr;
  MONITORINIT init_{};
  MONITOR2 table_{};
  HANDLE monitor_ = nullptr;
};

}  // namespace winplat::spoolsv
