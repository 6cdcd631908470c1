#include "port_spooler.h"

#include <winplat/control.h>
#include <winplat/spool_control.h>
#include <winspool.h>
#include <winsvc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <vector>

#include "print_machine.h"

namespace fs = std::filesystem;

namespace orbell_print {
namespace {

constexpr char16_t kTcpMonitor[] = u"ORBELL TCP/IP Port";
constexpr char16_t kTcpPrefix[] = u"TCP_";
constexpr std::chrono::seconds kDespoolWait{60};
constexpr std::chrono::seconds kServiceWait{30};

std::string Failed(const std::string& what) { return what + ": error " + std::to_string(GetLastError()); }

std::vector<char> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Into the machine's System32 through a new file renamed over the old one, so a service that has the
// old library loaded keeps it whole; nothing when the copy there is the build's already.
bool PlaceLibrary(const std::string& file, std::string* error) {
  fs::path built = ProgramFolder() / file, system = winplat::MachineRoot() / "drive_c" / "Windows" / "System32";
  std::error_code ec;
  if (!fs::exists(built, ec)) return *error = "no " + built.string() + " beside the program", false;
  if (fs::exists(system / file, ec) && Bytes(system / file) == Bytes(built)) return true;
  fs::create_directories(system, ec);
  fs::path part = system / (file + ".part");
  fs::copy_file(built, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, system / file, ec);
  if (ec) *error = "cannot place " + file + " in the machine's system folder: " + ec.message();
  return !ec;
}

bool RegisterMonitor(const char16_t* name, const std::string& file, std::string* error) {
  if (!PlaceLibrary(file, error)) return false;
  std::u16string dll = fs::path(file).u16string();
  MONITOR_INFO_2W info{const_cast<LPWSTR>(name), nullptr, dll.data()};
  if (AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)) ||
      GetLastError() == ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
    return true;
  *error = Failed("cannot add the monitor " + fs::path(name).string());
  return false;
}

bool PortKnown(const std::u16string& port) {
  DWORD needed = 0, returned = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (!needed || !EnumPortsW(nullptr, 1, buffer.data(), needed, &needed, &returned)) return false;
  const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (port == ports[i].pName) return true;
  return false;
}

// The 388-byte "AddPortPlus" record: monitor name, address, address given by the installer.
bool AddTcpPort(const std::u16string& port, std::string* error) {
  std::u16string address = port.substr(std::size(kTcpPrefix) - 1);
  if (address.empty() || address.size() >= 32) return *error = "no address in port " + fs::path(port).string(), false;
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  std::u16string xcvName = std::u16string(u",XcvMonitor ") + kTcpMonitor;
  if (!OpenPrinterW(xcvName.data(), &xcv, &admin))
    return *error = Failed("cannot reach the TCP/IP port monitor"), false;
  std::vector<BYTE> record(388, 0);
  std::memcpy(record.data(), kTcpMonitor, sizeof kTcpMonitor);
  std::memcpy(record.data() + 64, address.data(), address.size() * sizeof(char16_t));
  record[256] = 1;
  BYTE out[64] = {};
  DWORD needed = 0, status = ERROR_GEN_FAILURE;
  BOOL sent = XcvDataW(xcv, u"AddPortPlus", record.data(), static_cast<DWORD>(record.size()), out, sizeof out, &needed,
                       &status);
  ClosePrinter(xcv);
  if (!sent || status != ERROR_SUCCESS) {
    *error = "the TCP/IP port monitor did not make " + fs::path(port).string() + ": error " +
             std::to_string(sent ? status : GetLastError());
    return false;
  }
  return true;
}

// The service "Spooler" under the machine's service manager: `control` sent (0: started), then a
// bounded wait for `state`. ERROR_SERVICE_ALREADY_RUNNING when another start runs it.
bool DriveSpooler(DWORD control, DWORD state) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceW(manager, u"Spooler", SERVICE_ALL_ACCESS) : nullptr;
  SERVICE_STATUS status{};
  bool ok = service && (control ? ControlService(service, control, &status) : StartServiceW(service, 0, nullptr));
  DWORD error = GetLastError();
  for (auto end = std::chrono::steady_clock::now() + kServiceWait; ok;) {
    if (!QueryServiceStatus(service, &status) || status.dwCurrentState == state) break;
    if (status.dwCurrentState == SERVICE_STOPPED || std::chrono::steady_clock::now() > end) {
      ok = false;
      error = status.dwWin32ExitCode ? status.dwWin32ExitCode : ERROR_SERVICE_REQUEST_TIMEOUT;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  SetLastError(error);
  return ok;
}

}  // namespace

PortSpooler::~PortSpooler() {
  if (started_) DriveSpooler(SERVICE_CONTROL_STOP, SERVICE_STOPPED);
}

// The spooler service program from the build, as Windows runs it: the language monitor then runs in
// the service's process, apart from the person's programs.
bool PortSpooler::Prepare(const std::u16string& port, std::string* error) {
  started_ = DriveSpooler(0, SERVICE_RUNNING);
  if (!started_ && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) {
    if (!winplat::InstallSpoolerService(ProgramFolder() / "spoolsv.exe"))
      return *error = Failed("cannot install the spooler service program"), false;
    started_ = DriveSpooler(0, SERVICE_RUNNING);
  }
  if (!started_ && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
    return *error = Failed("cannot start the spooler service"), false;
  const ModelNames& m = ThisModel();
  if (!RegisterMonitor(u"USB Monitor", "usbmon.dll", error) || !RegisterMonitor(kTcpMonitor, "orbtcpmon.dll", error) ||
      !RegisterMonitor(m.monitor, m.monitorFile, error))
    return false;
  if (PortKnown(port)) return true;
  if (port.starts_with(kTcpPrefix)) return AddTcpPort(port, error);
  *error = "the spooler has no port " + fs::path(port).string();
  return false;
}

bool WaitForDespooled(const std::u16string& printer, DWORD job, std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + kDespoolWait;
  for (;;) {
    const winplat::SpoolJob* found = nullptr;
    auto jobs = winplat::SpoolJobs(printer);
    for (const auto& j : jobs)
      if (j.id == job) found = &j;
    if (!found) return *error = "job " + std::to_string(job) + " left the queue before it was printed", false;
    if (found->status & JOB_STATUS_ERROR) {
      char status[16];
      (void)std::snprintf(status, sizeof status, "0x%x", static_cast<unsigned>(found->status));
      *error = "the printer did not print job " + std::to_string(job) + " (job status " + status + ")";
      return false;
    }
    if ((found->status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) && !(found->status & JOB_STATUS_PRINTING))
      return true;
    if (std::chrono::steady_clock::now() > deadline) {
      *error = "job " + std::to_string(job) + " was not printed within " + std::to_string(kDespoolWait.count()) + " s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace orbell_print
