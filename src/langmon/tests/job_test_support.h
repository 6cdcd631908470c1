// What the tests of a job's start, end and logs share: the model's monitor DLL loaded for its string
// table, a printer with jobs submitted by a chosen account, a port record joined to that job, and the
// thread acting as an account the way the spooler's job thread does.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "langmon/port_guard.h"
#include "lm_test_support.h"
#include "test_port.h"

namespace lmtest {

class JobTest : public LoadedMonitor {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A job on the test printer submitted by `owner`; its id.
  DWORD SubmitJob(const char* owner, const char16_t* document = u"Label1");
  // Joins `port` to the job: the printer opened into Printer, JobId set.
  void JoinJob(TestPort& port, DWORD jobId);
  // The UTF-16 text of a machine file after its byte-order mark; "<no mark>" when it has none,
  // "<missing>" when there is no such file.
  std::u16string ReadLog(const std::u16string& path);
  bool Exists(const std::u16string& path);

  std::u16string printer_;
};

// A test port whose printer and error log are closed with it.
class JobPort : public TestPort {
 public:
  explicit JobPort(std::u16string name = u"USB001");
  ~JobPort();
};

// The SID of an account in its string form.
std::u16string SidOf(const char16_t* account);

// The calling thread acts as `user` (in `session`) while the object lives.
class ActingAs {
 public:
  ActingAs(const char* user, DWORD session);
  ~ActingAs();
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
};

}  // namespace lmtest
