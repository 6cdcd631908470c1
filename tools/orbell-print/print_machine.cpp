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

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : self.parent_path();
}

namespace {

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

std::string Failed(const std::string& what) { return what + ": error " + std::to_string(GetLastError()); }

// The language monitor the installed driver names ("" for none).
std::u16string DriverMonitor(const char16_t* printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  bool known = needed && GetPrinterDriverW(h, nullptr, 3, info.data(), needed, &needed);
  ClosePrinter(h);
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  return known && driver->pMonitorName ? std::u16string(driver->pMonitorName) : std::u16string();
}

// The driver again over the files already installed, naming the language monitor or none (level 3).
bool SetDriverMonitor(const ModelNames& m, const char16_t* monitor) {
  std::u16string dll = fs::path(m.driverFile).u16string(), config = u"ORBELLUI.DLL", data = u"ORBELL.GPD";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = const_cast<LPWSTR>(m.printer);
  info.pDriverPath = dll.data();
  info.pConfigFile = config.data();
  info.pDataFile = data.data();
  info.pMonitorName = const_cast<LPWSTR>(monitor);
  return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
}

// Puts the printer on `port`, keeping printed jobs there when asked; nothing when it is so already.
bool SetPrinterPort(const char16_t* name, const std::u16string& port, bool keepPrinted) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &h, &admin)) return false;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  bool ok = needed && GetPrinterW(h, 2, buffer.data(), needed, &needed);
  if (ok) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    DWORD attributes = keepPrinted ? info->Attributes | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS
                                   : info->Attributes & ~PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    if (std::u16string_view(info->pPortName) != port || attributes != info->Attributes) {
      info->pPortName = const_cast<LPWSTR>(port.c_str());
      info->Attributes = attributes;
      ok = SetPrinterW(h, 2, buffer.data(), 0);
    }
  }
  ClosePrinter(h);
  return ok;
}

}  // namespace

const ModelNames& ThisModel() {
#if defined(ORBELL_MODEL_A)
  static const ModelNames names{u"ORBELL VT-M3100", "ORBM310.dll", u"ORBM310LM", "ORBM310LM.dll", u"ORBM310S.exe"};
#else
  static const ModelNames names{u"ORBELL VT-M220", "ORBM220.dll", u"ORBM220LM", "ORBM220LM.dll", u"ORBM220S.exe"};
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
bool EnsurePrinter(const std::u16string& port, std::u16string* printer, std::string* error) {
  const ModelNames& m = ThisModel();
  fs::path built = ProgramFolder() / m.driverFile;
  *printer = m.printer;
  // Installed before with the driver of this build: only its monitor and the port may change.
  std::optional<std::vector<char>> installed = InstalledDriverBytes(m.printer);
  bool current = installed && !installed->empty() && *installed == HostFileBytes(built);
  if (!current &&
      !winplat::InstallPrinterWithDriver(built, m.printer, m.printer, u"FILE:", u"ORBELLUI.DLL", u"ORBELL.GPD")) {
    *error = Failed("cannot install the printer with the driver " + built.string());
    return false;
  }
  bool toPort = !port.empty();
  const char16_t* monitor = toPort ? m.monitor : u"";
  if (DriverMonitor(m.printer) != monitor && !SetDriverMonitor(m, toPort ? m.monitor : nullptr))
    return *error = Failed("cannot set the driver's language monitor"), false;
  if (!SetPrinterPort(m.printer, toPort ? port : std::u16string(u"FILE:"), toPort)) {
    *error = Failed("cannot put the printer on port " + fs::path(toPort ? port : u"FILE:").string());
    return false;
  }
  return true;
}

}  // namespace orbell_print
