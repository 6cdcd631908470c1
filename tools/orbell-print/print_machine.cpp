#include "print_machine.h"

#include <windows.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace orbell_print {
namespace {

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

}  // namespace

const ModelNames& ThisModel() {
#if defined(ORBELL_MODEL_A)
  static const ModelNames names{u"ORBELL VT-M3100", "ORBM310.dll"};
#else
  static const ModelNames names{u"ORBELL VT-M220", "ORBM220.dll"};
#endif
  return names;
}

bool UseMachineRoot(const std::string& root, std::string* error) {
  fs::path path = root;
  if (path.empty()) {
    const char* env = std::getenv("ORBELL_MACHINE");
    path = env && *env ? fs::path(env) : fs::current_path() / "orbell-machine";
  }
  std::error_code ec;
  if (!fs::exists(path / "machine.ini", ec)) {
    if (fs::exists(path, ec) && !fs::is_empty(path, ec)) {
      *error = path.string() + " exists and is not a machine root";
      return false;
    }
    winplat::CreateMachine(path);
  }
  winplat::UseMachine(path);
  return true;
}

// The user-interface library and the model data are not part of this tool's printing path: placeholders.
bool EnsurePrinter(std::u16string* printer, std::string* error) {
  const ModelNames& m = ThisModel();
  fs::path built = ProgramFolder() / m.driverFile;
  if (!winplat::InstallPrinterWithDriver(built, m.printer, m.printer, u"FILE:", u"ORBELLUI.DLL", u"ORBELL.GPD")) {
    *error =
        "cannot install the printer with the driver " + built.string() + ": error " + std::to_string(GetLastError());
    return false;
  }
  *printer = m.printer;
  return true;
}

}  // namespace orbell_print
