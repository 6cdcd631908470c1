/*
 * Implements the shared steps of the job tests: a printer is made once per test, a job is
 * submitted under a chosen account, and a port is joined to it by its id. The monitor code then
 * runs on that port, and the log it leaves is read back as text. SetUp has to come first, because
 * submitting and joining both open the printer it creates.
 */
#include "job_test_support.h"

#include <sddl.h>
#include <winplat/control.h>
#include <winplat/process_control.h>
#include <winspool.h>

#include <fstream>
#include <iterator>

#include "langmon/monitor_globals.h"
#include "testkit/security.h"
#include "testkit/spool.h"

namespace lmtest {

void JobTest::SetUp() {
  LoadedMonitor::SetUp();
  SetLmModuleHandle(module_);
  printer_ = testkit::create_test_printer(u"Label Printer");
}

JobPort::JobPort(std::u16string name) : TestPort(std::move(name)) {}

JobPort::~JobPort() {
  LM_PORT_RECORD* r = get();
  // A port that was never joined has no printer, and one that logged nothing has no file.
  if (r->Printer) ClosePrinter(r->Printer);
  if (r->ErrorLogFile && r->ErrorLogFile != INVALID_HANDLE_VALUE) CloseHandle(r->ErrorLogFile);
}

void JobTest::TearDown() {
  SetLmModuleHandle(nullptr);
  LoadedMonitor::TearDown();
}

DWORD JobTest::SubmitJob(const char* owner, const char16_t* document) {
  // The account setting lasts until the function returns, so the job is started under the owner's
  // name and later calls are unaffected.
  testkit::ScopedEnv user("ORBELL_USER", owner);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer_.c_str()), &printer, nullptr)) return 0;
  DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  EndDocPrinter(printer);
  ClosePrinter(printer);
  return id;
}

void JobTest::JoinJob(TestPort& port, DWORD jobId) {
  OpenPrinterW(const_cast<LPWSTR>(printer_.c_str()), &port->Printer, nullptr);
  port->JobId = jobId;
}

std::u16string JobTest::ReadLog(const std::u16string& path) {
  std::ifstream in(host(path), std::ios::binary);
  if (!in) return u"<missing>";
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2 || BYTE(bytes[0]) != 0xFF || BYTE(bytes[1]) != 0xFE) return u"<no mark>";
  // The size is counted in whole UTF-16 units after the two mark bytes; an odd last byte is
  // dropped.
  std::u16string text((bytes.size() - 2) / 2, u'\0');
  std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return text;
}

bool JobTest::Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string SidOf(const char16_t* account) {
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD size = sizeof sid;
  WCHAR domain[256] = {};
  DWORD chars = 256;
  SID_NAME_USE use{};
  if (!LookupAccountNameW(nullptr, account, sid, &size, domain, &chars, &use)) return u"<unknown account>";
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return u"<no sid text>";
  std::u16string result = text;
  LocalFree(text);
  return result;
}

ActingAs::ActingAs(const char* user, DWORD session) {
  HANDLE token = winplat::CreateSessionToken(user, session);
  ImpersonateLoggedOnUser(token);
  // The thread keeps its impersonation after the token handle is closed, until RevertToSelf.
  CloseHandle(token);
}

ActingAs::~ActingAs() { RevertToSelf(); }

}  // namespace lmtest
