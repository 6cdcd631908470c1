/*
 * Opens a printer's first port and remembers which monitor's table opened it, so later calls and
 * the final close go to the same monitor. Both monitors stay owned elsewhere and must outlive the
 * port.
 */
#include "spoolsv/printer_port.h"

#include "spool/driver_store.h"

namespace winplat::spoolsv {

std::u16string first_port(const spool::PrinterRecord& printer) {
  // Without a comma, find gives npos and substr returns the whole string.
  auto comma = printer.port.find(u',');
  return printer.port.substr(0, comma);
}

std::u16string language_monitor_of(const spool::PrinterRecord& printer) {
  auto driver = spool::load_driver(spool::local_environment(), printer.driver);
  return driver ? driver->monitor : std::u16string();
}

std::unique_ptr<PrinterPort> PrinterPort::open(MonitorSet& monitors, MonitorLibrary& port_monitor,
                                               const spool::PrinterRecord& printer, DWORD& error) {
  std::unique_ptr<PrinterPort> p(new PrinterPort);
  std::u16string port = first_port(printer);
  std::u16string printer_name = printer.name;
  std::u16string language = language_monitor_of(printer);
  SetLastError(ERROR_SUCCESS);
  BOOL ok = FALSE;
  if (!language.empty()) {
    p->language_ = monitors.find(language, error);
    if (!p->language_) return nullptr;
    // A monitor without OpenPortEx cannot be stacked over another, so naming one as the language
    // monitor is an error.
    if (!p->language_->calls().pfnOpenPortEx) {
      error = ERROR_INVALID_PRINT_MONITOR;
      return nullptr;
    }
    p->calls_ = &p->language_->calls();
    ok = p->calls_->pfnOpenPortEx(p->language_->handle(), port_monitor.handle(), port.data(), printer_name.data(),
                                  &p->port_, port_monitor.lower_table());
  } else {
    p->calls_ = &port_monitor.calls();
    ok = p->calls_->pfnOpenPort ? p->calls_->pfnOpenPort(port_monitor.handle(), port.data(), &p->port_) : FALSE;
  }
  if (!ok) {
    // A port monitor without OpenPort gets here with the last error still zero and so reports
    // ERROR_GEN_FAILURE.
    error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
    // Clearing the handle keeps the destructor from closing a port that never opened.
    p->port_ = nullptr;
    return nullptr;
  }
  return p;
}

PrinterPort::~PrinterPort() {
  if (port_) calls_->pfnClosePort(port_);
}

}  // namespace winplat::spoolsv
