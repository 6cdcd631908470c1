// A printer's user-interface library: the driver's configuration file in the driver folder, loaded into
// the calling process for one request and freed after it, as the spooler's client side does.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "spool/printer_store.h"

namespace winplat::spool {

class DriverUi {
 public:
  // Loads the configuration file of the printer's driver; loaded() is false (last error set) when the
  // driver, its file or the library cannot be found.
  explicit DriverUi(const PrinterRecord& printer);
  ~DriverUi();
  DriverUi(const DriverUi&) = delete;
  DriverUi& operator=(const DriverUi&) = delete;

  bool loaded() const { return module_ != nullptr; }
  // The library's export of that name, or nullptr with ERROR_PROC_NOT_FOUND.
  FARPROC entry(const char* name) const;

 private:
  HMODULE module_ = nullptr;
};

// Tells the printer's library of a printer event (DrvPrinterEvent). A library that cannot be loaded or
// has no such entry is left out, as are its answer and its last error: the spooler's call stands.
void notify_printer_event(const PrinterRecord& printer, int event);

}  // namespace winplat::spool
