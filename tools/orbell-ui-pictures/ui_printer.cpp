#include "ui_printer.h"

#include <winplat/spool_control.h>
#include <winspool.h>

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace ui_pictures {

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

bool InstallUiPrinter(const UiModel& model, std::string* error) {
  fs::path built = ProgramFolder() / model.library;
  std::error_code ec;
  fs::copy_file(built, winplat::SpoolDriverFolder() / fs::path(model.installedAs), fs::copy_options::overwrite_existing,
                ec);
  if (ec) {
    *error = "cannot copy " + built.string() + " into the machine's driver folder: " + ec.message();
    return false;
  }
  // The graphics driver and the model data are never loaded here: placeholders do.
  if (!winplat::InstallPrinterWithDriver("ORBGRAPH.DLL", model.printer, model.printer, u"FILE:", model.installedAs,
                                         u"ORBELL.GPD")) {
    *error = "cannot install the printer: error " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

HMODULE LoadInstalledLibrary(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return nullptr;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  return driver->pConfigFile ? LoadLibraryW(driver->pConfigFile) : nullptr;
}

}  // namespace ui_pictures
