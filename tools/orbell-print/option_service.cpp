#include "option_service.h"

#include <winplat/control.h>

#include <filesystem>
#include <system_error>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_server.h"
#include "print_machine.h"

namespace fs = std::filesystem;

namespace orbell_print {
namespace {

constexpr char16_t kFolder[] = u"C:\\Program Files\\Orbell";
constexpr char16_t kBrokerPipe[] = u"\\\\.\\pipe\\ZpsOuServiceORBELLSPipe";
constexpr DWORD kStartMs = 30000;

#if defined(ORBELL_MODEL_A)
constexpr char kStatusMonitor[] = "ORBM310S.exe";
#else
constexpr char kStatusMonitor[] = "ORBM220S.exe";
#endif

std::string Failed(const std::string& what) { return what + ": error " + std::to_string(GetLastError()); }

bool Place(const std::string& file, std::string* error) {
  fs::path built = ProgramFolder() / file, folder = winplat::MachineRoot() / "drive_c" / "Program Files" / "Orbell";
  std::error_code ec;
  if (!fs::exists(built, ec)) return *error = "no " + built.string() + " beside the program", false;
  fs::create_directories(folder, ec);
  fs::path part = folder / (file + ".part");
  fs::copy_file(built, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, folder / file, ec);
  if (ec) *error = "cannot place " + file + " in the machine's package folder: " + ec.message();
  return !ec;
}

HANDLE Start(const std::u16string& command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::u16string line = command;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

void Stop(HANDLE* process, const char16_t* event) {
  if (!*process) return;
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, event);
  SetEvent(stop);
  if (WaitForSingleObject(*process, kStartMs) != WAIT_OBJECT_0) TerminateProcess(*process, 1);
  CloseHandle(stop);
  CloseHandle(*process);
  *process = nullptr;
}

}  // namespace

OptionService::~OptionService() {
  Stop(&manager_, u"Global\\ZpsOuServiceStopEvent");
  Stop(&broker_, u"Global\\ZpsOuServiceConsoleStop");
}

bool OptionService::Prepare(std::string* error) {
  if (!Place("ZPSOUSVR.exe", error) || !Place(kStatusMonitor, error)) return false;
  if (WaitNamedPipeW(kBrokerPipe, 1)) return true;  // a service of the machine serves already
  std::u16string program = std::u16string(kFolder) + u"\\ZPSOUSVR.exe";
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleReady");
  broker_ = Start(u"\"" + program + u"\" -console");
  bool listening = broker_ && WaitForSingleObject(ready, kStartMs) == WAIT_OBJECT_0;
  CloseHandle(ready);
  if (!listening) return *error = Failed("cannot start the option service program"), false;
  manager_ = Start(u"\"" + program + u"\" -uimanage");
  if (!manager_ || !CouInitLibrary()) return *error = Failed("cannot start the session manager"), false;
  // The service counts the servers registered with it: the manager's is the first.
  for (DWORD waited = 0; waited < kStartMs && CouCallServerProcEx(2) == 0; waited += 20) Sleep(20);
  if (CouCallServerProcEx(2) == 0) return *error = "the session manager did not register", false;
  return true;
}

}  // namespace orbell_print
