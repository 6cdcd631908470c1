// Tests of the service manager on a fresh machine with the probe service program installed in C:\svc.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"

namespace svctest {

constexpr const char16_t* kProbe = u"C:\\svc\\service_probe.exe";

class ServiceTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A demand-start service running the probe in `mode`, with all access; null on failure.
  SC_HANDLE create(const std::u16string& name, const std::u16string& mode = u"normal");
  // Starts it and waits (bounded) until the probe has reported running; its process id, 0 on failure.
  DWORD start_running(SC_HANDLE service, const std::u16string& name, std::vector<LPCWSTR> args = {});
  // Waits (bounded) for the end of a process of the machine.
  static bool wait_exit(DWORD pid);
  // The probe's report lines for the service.
  std::vector<std::string> report(const std::u16string& name) const;
  static SERVICE_STATUS_PROCESS status_of(SC_HANDLE service);

  SC_HANDLE manager_ = nullptr;

 private:
  std::vector<SC_HANDLE> handles_;
  std::vector<DWORD> pids_;
};

}  // namespace svctest
