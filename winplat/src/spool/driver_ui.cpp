#include "spool/driver_ui.h"

#include <winddiui.h>

#include "spool/driver_store.h"
#include "spool/spool_names.h"

namespace winplat::spool {

DriverUi::DriverUi(const PrinterRecord& printer) {
  auto env = find_environment(nullptr);
  auto driver = env ? load_driver(*env, printer.driver) : std::nullopt;
  if (!driver || driver->config_file.empty()) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return;
  }
  std::u16string path = driver_file_path(*env, driver->config_file);
  module_ = LoadLibraryW(path.c_str());
}

DriverUi::~DriverUi() {
  if (module_) FreeLibrary(module_);
}

FARPROC DriverUi::entry(const char* name) const {
  if (!module_) return nullptr;
  return GetProcAddress(module_, name);
}

void notify_printer_event(const PrinterRecord& printer, int event) {
  DWORD error = GetLastError();
  {
    DriverUi ui(printer);
    if (auto fn = reinterpret_cast<PFN_DrvPrinterEvent>(ui.entry("DrvPrinterEvent"))) {
      std::u16string name = printer.name;
      fn(name.data(), event, PRINTER_EVENT_FLAG_NO_UI, 0);
    }
  }
  SetLastError(error);
}

}  // namespace winplat::spool
