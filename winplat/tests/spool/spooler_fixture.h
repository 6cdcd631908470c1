// A machine with the test monitor (testmon.dll) registered as "Test Port Monitor" with the ports TST001
// and TST002, optionally also as the language monitor "Test Language Monitor", and the spooler service
// started by the test. The monitor records its calls in C:\testmon\<role>.log.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/spooler.h"

namespace spooltest {

inline constexpr char16_t kPortMonitor[] = u"Test Port Monitor";
inline constexpr char16_t kLanguageMonitor[] = u"Test Language Monitor";
inline constexpr char16_t kPortLog[] = u"C:\\testmon\\port.log";
inline constexpr char16_t kLanguageLog[] = u"C:\\testmon\\language.log";
inline constexpr char16_t kOutput[] = u"C:\\testmon\\output.bin";

class SpoolerServiceTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A value of a monitor's key (the monitor reads it at each call).
  void set_monitor_dword(const char16_t* monitor, const char16_t* name, DWORD value);
  void set_monitor_text(const char16_t* monitor, const char16_t* name, std::u16string_view text, DWORD type = REG_SZ);
  void register_language_monitor();
  // A printer on `port` whose driver names `language_monitor` (none for empty).
  void add_printer(const std::u16string& name, const std::u16string& port, const std::u16string& language_monitor = {});

  // Lines of a monitor's log (UTF-8 as written).
  std::vector<std::string> log_lines(const char16_t* log = kPortLog) const;
  std::string output() const;
  // Polls `done` (bounded, 20 s); its last answer.
  static bool eventually(const std::function<bool()>& done);
  bool log_has(const std::string& prefix, const char16_t* log = kPortLog) const;

  testkit::SpoolerService service_;
};

// A child process takes `account` for itself. The account is the child's own: set in the test
// process, it would also be what the in-process service's threads act as.
void act_as(const std::string& account);

// Lines that begin with `prefix`.
std::vector<std::string> starting_with(const std::vector<std::string>& lines, const std::string& prefix);

}  // namespace spooltest
