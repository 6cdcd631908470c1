#include "svc_fixture.h"

#include <sddl.h>

#include <sstream>

#include "testkit/files.h"
#include "testkit/processes.h"

namespace svctest {

void ServiceTest::SetUp() {
  testkit::MachineTest::SetUp();
  ASSERT_EQ(testkit::install_program(SVC_PROBE, u"C:\\svc"), kProbe);
  manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager_, nullptr) << GetLastError();
}

void ServiceTest::TearDown() {
  for (DWORD pid : pids_) {
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(p, 1);
      WaitForSingleObject(p, 30000);
      CloseHandle(p);
    }
  }
  for (SC_HANDLE h : handles_) CloseServiceHandle(h);
  if (manager_) CloseServiceHandle(manager_);
  testkit::MachineTest::TearDown();
}

SC_HANDLE ServiceTest::create(const std::u16string& name, const std::u16string& mode) {
  std::u16string command = u"\"" + std::u16string(kProbe) + u"\" " + mode;
  SC_HANDLE h = CreateServiceW(manager_, name.c_str(), (name + u" display").c_str(), SERVICE_ALL_ACCESS,
                               SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, command.c_str(),
                               nullptr, nullptr, nullptr, nullptr, nullptr);
  if (h) handles_.push_back(h);
  return h;
}

DWORD ServiceTest::start_running(SC_HANDLE service, const std::u16string& name, std::vector<LPCWSTR> args) {
  std::u16string event_name = u"Global\\svcprobe." + name + u".running";
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};  // the service may run under another account
  ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;WD)", SDDL_REVISION_1, &sa.lpSecurityDescriptor,
                                                       nullptr);
  HANDLE running = CreateEventW(&sa, TRUE, FALSE, event_name.c_str());
  LocalFree(sa.lpSecurityDescriptor);
  BOOL started = StartServiceW(service, static_cast<DWORD>(args.size()), args.empty() ? nullptr : args.data());
  DWORD error = GetLastError();
  DWORD pid = status_of(service).dwProcessId;
  if (pid) pids_.push_back(pid);
  bool ok = started && WaitForSingleObject(running, 30000) == WAIT_OBJECT_0;
  CloseHandle(running);
  EXPECT_TRUE(ok) << "StartServiceW " << started << " error " << error;
  return ok ? pid : 0;
}

bool ServiceTest::wait_exit(DWORD pid) {
  HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!p) return true;  // gone already
  bool ended = WaitForSingleObject(p, 30000) == WAIT_OBJECT_0;
  CloseHandle(p);
  return ended;
}

std::vector<std::string> ServiceTest::report(const std::u16string& name) const {
  std::vector<std::string> lines;
  auto bytes = testkit::read_file(u"C:\\svc\\" + name + u".txt");
  if (!bytes) return lines;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

SERVICE_STATUS_PROCESS ServiceTest::status_of(SC_HANDLE service) {
  SERVICE_STATUS_PROCESS s{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), sizeof s, &needed))
    s.dwCurrentState = 0;
  return s;
}

}  // namespace svctest
