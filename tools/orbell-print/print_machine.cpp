#include "print_machine.h"

#include <windows.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace orbell_print {
namespace {

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

std::vector<char> HostFileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The driver file the spooler loads for the printer, read through the machine's own file calls.
std::optional<std::vector<char>> InstalledDriverBytes(const char16_t* printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return std::nullopt;
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  bool known = needed && GetPrinterDriverW(h, nullptr, 2, info.data(), needed, &needed);
  ClosePrinter(h);
  if (!known) return std::nullopt;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  HANDLE file = CreateFileW(driver->pDriverPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<char> bytes(GetFileSize(file, nullptr));
  DWORD read = 0;
  bool whole = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  CloseHandle(file);
  return whole ? std::optional(std::move(bytes)) : std::nullopt;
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
  *printer = m.printer;
  // Installed before with the driver of this build: nothing to do.
  std::optional<std::vector<char>> installed = InstalledDriverBytes(m.printer);
  if (installed && !installed->empty() && *installed == HostFileBytes(built)) return true;
  if (!winplat::InstallPrinterWithDriver(built, m.printer, m.printer, u"FILE:", u"ORBELLUI.DLL", u"ORBELL.GPD")) {
    *error =
        "cannot install the printer with the driver " + built.string() + ": error " + std::to_string(GetLastError());
    return false;
  }
  return true;
}

}  // namespace orbell_print
