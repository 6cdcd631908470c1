#include "spooler_fixture.h"

#include <cstdlib>
#include <sstream>

#include <winplat/spool_control.h>

#include "testkit/files.h"
#include "testkit/processes.h"
#include "testkit/security.h"
#include "testkit/spool.h"

namespace spooltest {
namespace {

std::u16string monitor_key(const char16_t* monitor) {
  return std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\") + monitor;
}

void register_monitor(const char16_t* monitor, const char16_t* log) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, monitor_key(monitor).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  auto set = [&](const char16_t* name, std::u16string_view text, DWORD type) {
    RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.data()),
                   DWORD((text.size() + 1) * sizeof(WCHAR)));
  };
  set(u"Driver", u"testmon.dll", REG_SZ);
  set(u"Log", log, REG_SZ);
  RegCloseKey(key);
}

}  // namespace

void SpoolerServiceTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_FALSE(testkit::install_program(TESTMON_DLL, u"C:\\Windows\\System32", u"testmon.dll").empty());
  testkit::SddlAttributes everyone(u"D:(A;OICI;GA;;;WD)");  // the monitor writes as each job's submitter
  ASSERT_TRUE(CreateDirectoryW(u"C:\\testmon", everyone.get()));
  register_monitor(kPortMonitor, kPortLog);
  set_monitor_text(kPortMonitor, u"Output", kOutput);
  set_monitor_text(kPortMonitor, u"Ports", std::u16string_view(u"TST001\0TST002\0", 15), REG_MULTI_SZ);
}

void SpoolerServiceTest::TearDown() {
  EXPECT_TRUE(service_.stop());
  MachineTest::TearDown();
}

void SpoolerServiceTest::set_monitor_dword(const char16_t* monitor, const char16_t* name, DWORD value) {
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, monitor_key(monitor).c_str(), name, REG_DWORD, &value, sizeof value),
            ERROR_SUCCESS);
}

void SpoolerServiceTest::set_monitor_text(const char16_t* monitor, const char16_t* name, std::u16string_view text,
                                          DWORD type) {
  std::u16string value(text);
  DWORD bytes = DWORD((value.size() + (type == REG_SZ ? 1 : 0)) * sizeof(WCHAR));
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, monitor_key(monitor).c_str(), name, type, value.c_str(), bytes),
            ERROR_SUCCESS);
}

void SpoolerServiceTest::register_language_monitor() {
  register_monitor(kLanguageMonitor, kLanguageLog);
  set_monitor_text(kLanguageMonitor, u"Role", u"language");
}

void SpoolerServiceTest::add_printer(const std::u16string& name, const std::u16string& port,
                                     const std::u16string& language_monitor) {
  std::u16string driver = language_monitor.empty() ? u"Test Label Driver" : u"Test Bidi Driver";
  if (!language_monitor.empty()) {
    ASSERT_TRUE(winplat::InstallPrinterDriver(u"TESTLBL.DLL", driver, u"TESTLBLUI.DLL", u"TESTLBL.GPD"));
    std::u16string dll = u"TESTLBL.DLL", data = u"TESTLBL.GPD", ui = u"TESTLBLUI.DLL", lm = language_monitor;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver.data();
    info.pDriverPath = dll.data();
    info.pDataFile = data.data();
    info.pConfigFile = ui.data();
    info.pMonitorName = lm.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  ASSERT_EQ(testkit::create_test_printer(name, driver, port), name);
}

std::vector<std::string> SpoolerServiceTest::log_lines(const char16_t* log) const {
  std::vector<std::string> lines;
  auto bytes = testkit::read_file(log);
  if (!bytes) return lines;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string SpoolerServiceTest::output() const {
  auto bytes = testkit::read_file(kOutput);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool SpoolerServiceTest::eventually(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool SpoolerServiceTest::log_has(const std::string& prefix, const char16_t* log) const {
  return !starting_with(log_lines(log), prefix).empty();
}

void act_as(const std::string& account) { ::setenv("ORBELL_USER", account.c_str(), 1); }

std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.starts_with(prefix)) out.push_back(l);
  return out;
}

}  // namespace spooltest
