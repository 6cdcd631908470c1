// A machine per test with the probe program installed, and small helpers for the process tests.
#pragma once
#include <sddl.h>
#include <windows.h>
#include <winplat/process_control.h>

#include <map>
#include <optional>
#include <string>

#include "testkit/machine_test.h"
#include "testkit/processes.h"

namespace ipckern {

// Generous bound for waits that must succeed: a broken implementation fails instead of hanging.
constexpr DWORD kLong = 30000;
constexpr const char16_t* kProbeFolder = u"C:\\Program Files\\Orbell Test";
constexpr const char16_t* kProbe = u"C:\\Program Files\\Orbell Test\\probe.exe";
constexpr const char16_t* kReport = u"C:\\Users\\Public\\report.txt";

class ProcessTest : public testkit::MachineTest {
 public:
  // Lines "key=value" of the probe's report (a key seen twice keeps the first; "arg" lines in order).
  struct Report {
    std::map<std::string, std::string> values;
    std::vector<std::string> args;
    std::string operator[](const std::string& key) const;
  };
  std::optional<Report> read_report(std::u16string_view path = kReport) const;
  // The probe with these steps, quoted for the command line where needed.
  static std::u16string probe_command(std::initializer_list<std::u16string> steps);

 protected:
  void SetUp() override;
};

// A manual-reset event by name, closed with the object; children of any account may use it.
class Event {
 public:
  explicit Event(const char16_t* name) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;WD)", SDDL_REVISION_1, &sa.lpSecurityDescriptor,
                                                         nullptr);
    h_ = CreateEventW(&sa, TRUE, FALSE, name);
    LocalFree(sa.lpSecurityDescriptor);
  }
  ~Event() { CloseHandle(h_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace ipckern
