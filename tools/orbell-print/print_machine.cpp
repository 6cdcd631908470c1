#include "print_machine.h"

#include <windows.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace orbell_print {
namespace {

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

bool HasPrinter(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

bool InstallDriver(std::string* error) {
  const ModelNames& m = ThisModel();
  fs::path built = ProgramFolder() / m.driverFile;
  fs::path folder = winplat::SpoolDriverFolder();
  std::error_code ec;
  fs::copy_file(built, folder / m.driverFile, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = "cannot install the driver " + built.string() + ": " + ec.message();
    return false;
  }
  // The user-interface library and the model data are not part of this tool's printing path.
  for (const char* file : {"ORBELLUI.DLL", "ORBELL.GPD"})
    if (!fs::exists(folder / file)) std::ofstream(folder / file) << file;
  std::u16string name = m.printer, path(m.driverFile, m.driverFile + std::char_traits<char>::length(m.driverFile));
  std::u16string ui = u"ORBELLUI.DLL", data = u"ORBELL.GPD";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pDriverPath = path.data();
  info.pConfigFile = ui.data();
  info.pDataFile = data.data();
  if (AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES) ||
      GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
    return true;
  *error = "AddPrinterDriverExW failed: " + std::to_string(GetLastError());
  return false;
}

bool AddModelPrinter(std::string* error) {
  std::u16string name = ThisModel().printer, port = u"FILE:", processor = u"winprint", datatype = u"RAW";
  winplat::AddSpoolPort(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pDriverName = name.data();
  info.pPortName = port.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) {
    *error = "AddPrinterW failed: " + std::to_string(GetLastError());
    return false;
  }
  ClosePrinter(h);
  return true;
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

bool EnsurePrinter(std::u16string* printer, std::string* error) {
  if (!InstallDriver(error)) return false;
  if (!HasPrinter(ThisModel().printer) && !AddModelPrinter(error)) return false;
  *printer = ThisModel().printer;
  return true;
}

}  // namespace orbell_print
