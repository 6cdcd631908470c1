#include "testkit/spooler.h"

#include <winplat/spool_control.h>


namespace testkit {
namespace {

constexpr DWORD kWaitMs = 30000;

// Waits until the service reaches `state`; false when it ends up elsewhere or the time is up.
bool wait_state(SC_HANDLE service, DWORD state) {
  ULONGLONG deadline = GetTickCount64() + kWaitMs;
  for (;;) {
    SERVICE_STATUS_PROCESS s{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), sizeof s, &needed))
      return false;
    if (s.dwCurrentState == state) return true;
    if (s.dwCurrentState == SERVICE_STOPPED || GetTickCount64() > deadline) {
      SetLastError(s.dwWin32ExitCode ? s.dwWin32ExitCode : ERROR_SERVICE_REQUEST_TIMEOUT);
      return false;
    }
    Sleep(20);
  }
}

class ScHandle {
 public:
  explicit ScHandle(SC_HANDLE h) : h_(h) {}
  ~ScHandle() {
    if (h_) CloseServiceHandle(h_);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  SC_HANDLE get() const { return h_; }

 private:
  SC_HANDLE h_;
};

}  // namespace

bool SpoolerService::start_in_process() {
  if (!winplat::StartSpoolerService()) return false;
  mode_ = Mode::kInProcess;
  return true;
}

bool SpoolerService::start_program(const std::string& spoolsv_program) {
  // The program file of a spooler that has just stopped may still be held for a moment by its ending
  // process: installing it is tried again for up to five seconds.
  constexpr int kInstallTries = 50;
  bool installed = winplat::InstallSpoolerService(spoolsv_program);
  for (int k = 1; k < kInstallTries && !installed; ++k) {
    Sleep(100);
    installed = winplat::InstallSpoolerService(spoolsv_program);
  }
  if (!installed) return false;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.get()) return false;
  ScHandle service(OpenServiceW(manager.get(), u"Spooler", SERVICE_ALL_ACCESS));
  if (!service.get() || !StartServiceW(service.get(), 0, nullptr)) return false;
  mode_ = Mode::kProgram;
  return wait_state(service.get(), SERVICE_RUNNING);
}

bool SpoolerService::stop() {
  Mode mode = mode_;
  mode_ = Mode::kNone;
  if (mode == Mode::kInProcess) winplat::StopSpoolerService();
  if (mode != Mode::kProgram) return true;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ScHandle service(manager.get() ? OpenServiceW(manager.get(), u"Spooler", SERVICE_ALL_ACCESS) : nullptr);
  if (!service.get()) return false;
  SERVICE_STATUS status{};
  ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
  return wait_state(service.get(), SERVICE_STOPPED);
}

}  // namespace testkit
