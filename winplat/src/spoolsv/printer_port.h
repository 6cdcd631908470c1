// A printer's open port in the spooler service: through the language monitor its driver names, stacked
// over the monitor that owns the port (OpenPortEx with that monitor's table), or through the port's
// monitor alone (OpenPort). ClosePort when the object goes.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <memory>
#include <string>

#include "spool/printer_store.h"
#include "spoolsv/monitor_set.h"

namespace winplat::spoolsv {

class PrinterPort {
 public:
  // nullptr with `error` set when the port or the driver's language monitor cannot be opened.
  static std::unique_ptr<PrinterPort> open(MonitorSet& monitors, MonitorLibrary& port_monitor,
                                           const spool::PrinterRecord& printer, DWORD& error);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  const MONITOR2& calls() const { return *calls_; }
  HANDLE handle() const { return port_; }
  bool stacked() const { return language_ != nullptr; }

 private:
  PrinterPort() = default;

  MonitorLibrary* language_ = nullptr;
  const MONITOR2* calls_ = nullptr;
  HANDLE port_ = nullptr;
};

// The first port of a printer's port list ("USB001" of "USB001,USB002").
std::u16string first_port(const spool::PrinterRecord& printer);
// The language monitor the printer's driver names; empty when none.
std::u16string language_monitor_of(const spool::PrinterRecord& printer);

}  // namespace winplat::spoolsv
