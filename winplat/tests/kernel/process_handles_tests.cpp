// Process handles: waits, exit codes, termination, suspended starts, opening processes that are not
// children, the machine's process list and the programs' image names.
#include <sddl.h>
#include <wtsapi32.h>

#include <algorithm>
#include <vector>

#include "base/machine.h"
#include "ipckern_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

namespace ipckern {
namespace {

using testkit::u8;

// Sets args[0] once running, waits for args[1], then ends with 5.
TESTKIT_CHILD(ready_then_exit) {
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, testkit::u16(args.at(0)).c_str());
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, testkit::u16(args.at(1)).c_str());
  if (!ready || !go || !SetEvent(ready)) return 1;
  return WaitForSingleObject(go, kLong) == WAIT_OBJECT_0 ? 5 : 2;
}

class ProcessHandleTest : public ProcessTest {};

TEST_F(ProcessHandleTest, ExitCodesReachTheHandleHowEverTheProgramEnds) {
  struct Case {
    const char16_t* step;
    DWORD code;
  } cases[] = {
      {u"exit:7", 7},   {u"exit:0xC0000005", 0xC0000005}, {u"return:300", 300},
      {u"return:0", 0}, {u"cexit:0x12345", 0x12345},
  };
  for (const auto& c : cases) {
    auto p = testkit::start_process(probe_command({c.step}));
    ASSERT_TRUE(p) << u8(c.step);
    EXPECT_EQ(WaitForSingleObject(p.handle(), kLong), WAIT_OBJECT_0) << u8(c.step);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(p.handle(), &code));
    EXPECT_EQ(code, c.code) << u8(c.step);
    EXPECT_EQ(WaitForSingleObject(p.info().hThread, 0), WAIT_OBJECT_0) << "the primary thread ended with it";
    EXPECT_TRUE(GetExitCodeThread(p.info().hThread, &code));
    EXPECT_EQ(code, c.code) << u8(c.step);
  }
}

TEST_F(ProcessHandleTest, ARunningProcessIsStillActiveAndItsHandleUnsignalled) {
  Event quit(u"Orbell.Quit");
  auto p = testkit::start_process(probe_command({u"wait:Orbell.Quit"}));
  ASSERT_TRUE(p);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(p.handle(), &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  HANDLE both[] = {quit.get(), p.handle()};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), DWORD{WAIT_TIMEOUT});
  EXPECT_EQ(GetProcessId(p.handle()), p.pid());
  EXPECT_EQ(p.info().dwThreadId % 4, 0u);
  EXPECT_EQ(GetThreadId(p.info().hThread), p.info().dwThreadId);
  SetEvent(quit.get());
  HANDLE process_only[] = {p.info().hThread, p.handle()};
  EXPECT_EQ(WaitForMultipleObjects(2, process_only, TRUE, kLong), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(p.handle(), &code));
  EXPECT_EQ(code, 0u);
}

TEST_F(ProcessHandleTest, TerminateProcessEndsItWithTheGivenCode) {
  auto p = testkit::start_process(probe_command({u"sleep"}));
  ASSERT_TRUE(p);
  HANDLE limited = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.pid());
  ASSERT_NE(limited, nullptr);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(limited, 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "no PROCESS_TERMINATE";
  EXPECT_TRUE(TerminateProcess(p.handle(), 42));
  EXPECT_EQ(WaitForSingleObject(limited, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(limited, &code));
  EXPECT_EQ(code, 42u);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(p.handle(), 43));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << "it has ended already";
  EXPECT_EQ(p.finish(), 42u);
  CloseHandle(limited);
}

TEST_F(ProcessHandleTest, ASuspendedProcessRunsOnlyAfterResumeThread) {
  Event started(u"Orbell.Started");
  testkit::StartOptions options;
  options.flags = CREATE_SUSPENDED;
  auto p = testkit::start_process(probe_command({u"set:Orbell.Started"}), options);
  ASSERT_TRUE(p);
  EXPECT_EQ(WaitForSingleObject(started.get(), 300), DWORD{WAIT_TIMEOUT});
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(p.handle(), &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  EXPECT_EQ(ResumeThread(p.info().hThread), 1u);
  EXPECT_EQ(WaitForSingleObject(started.get(), kLong), WAIT_OBJECT_0);
  EXPECT_EQ(ResumeThread(p.info().hThread), 0u);
  EXPECT_EQ(p.finish(), 0u);

  // Terminated before it ever ran.
  auto never = testkit::start_process(probe_command({u"exit:3"}), options);
  ASSERT_TRUE(never);
  EXPECT_TRUE(TerminateProcess(never.handle(), 77));
  EXPECT_EQ(never.finish(), 77u);
}

TEST_F(ProcessHandleTest, AProcessOfTheMachineThatIsNoChildCanBeOpened) {
  Event ready(u"Orbell.Ready");
  Event go(u"Orbell.Go");
  auto child = testkit::start_child("ready_then_exit", {"Orbell.Ready", "Orbell.Go"});
  ASSERT_EQ(WaitForSingleObject(ready.get(), kLong), WAIT_OBJECT_0);
  auto pid = static_cast<DWORD>(child.pid);
  HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetProcessId(h), pid);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, DWORD{STILL_ACTIVE});
  std::vector<DWORD> pids(1024);
  DWORD bytes = 0;
  ASSERT_TRUE(EnumProcesses(pids.data(), static_cast<DWORD>(pids.size() * sizeof(DWORD)), &bytes));
  pids.resize(bytes / sizeof(DWORD));
  EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());
  EXPECT_NE(std::find(pids.begin(), pids.end(), GetCurrentProcessId()), pids.end());
  SetEvent(go.get());
  EXPECT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(child.wait(), 5);
  CloseHandle(h);

  struct Case {
    const char* label;
    DWORD pid;
  } cases[] = {{"ended", pid}, {"the idle process", 0}, {"a host process of no machine", 1}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, c.pid), nullptr) << c.label;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER}) << c.label;
  }
}

TEST_F(ProcessHandleTest, ImageNamesAreTheProgramsWindowsPath) {
  Event quit(u"Orbell.Quit");
  auto p = testkit::start_process(probe_command({u"wait:Orbell.Quit"}));
  ASSERT_TRUE(p);
  WCHAR name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(p.handle(), 0, name, &size));
  EXPECT_EQ(std::u16string(name), kProbe);
  EXPECT_EQ(size, std::char_traits<char16_t>::length(kProbe));
  size = 5;
  SetLastError(0);
  EXPECT_FALSE(QueryFullProcessImageNameW(p.handle(), 0, name, &size));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  EXPECT_EQ(GetModuleFileNameExW(p.handle(), nullptr, name, MAX_PATH), std::char_traits<char16_t>::length(kProbe));
  EXPECT_EQ(std::u16string(name), kProbe);
  EXPECT_EQ(GetModuleBaseNameW(p.handle(), nullptr, name, MAX_PATH), 9u);
  EXPECT_EQ(std::u16string(name), u"probe.exe");
  SetEvent(quit.get());
  EXPECT_EQ(p.finish(), 0u);
}

TEST_F(ProcessHandleTest, TheChildRunsAsTheCallersUserAndSessionOrTheTokens) {
  auto identity = winplat::machine::identity();
  struct Case {
    const char* user;  // nullptr: the caller's identity through CreateProcessW
    DWORD session;
  } cases[] = {{nullptr, identity.session}, {"Guest", 2}};
  for (const auto& c : cases) {
    std::string user = c.user ? c.user : identity.user;
    HANDLE token = c.user ? winplat::CreateSessionToken(user, c.session) : nullptr;
    testkit::StartOptions options;
    options.token = token;
    Event quit(u"Global\\Orbell.Quit");
    Event reported(u"Global\\Orbell.Reported");
    auto p = testkit::start_process(probe_command({u"report:" + std::u16string(kReport), u"set:Global\\Orbell.Reported",
                                                   u"wait:Global\\Orbell.Quit"}),
                                    options);
    ASSERT_TRUE(p) << user;
    ASSERT_EQ(WaitForSingleObject(reported.get(), kLong), WAIT_OBJECT_0);
    DWORD session = 0;
    // The session is known to other processes while it runs.
    EXPECT_TRUE(ProcessIdToSessionId(p.pid(), &session));
    EXPECT_EQ(session, c.session) << user;
    HANDLE child_token = nullptr;
    ASSERT_TRUE(OpenProcessToken(p.handle(), TOKEN_QUERY, &child_token));
    DWORD token_session = 0, size = 0;
    EXPECT_TRUE(GetTokenInformation(child_token, TokenSessionId, &token_session, sizeof(token_session), &size));
    EXPECT_EQ(token_session, c.session) << user;
    CloseHandle(child_token);
    SetEvent(quit.get());
    EXPECT_EQ(p.finish(), 0u);
    auto r = read_report();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["session"], std::to_string(c.session)) << user;
    EXPECT_EQ((*r)["user"], user);
    EXPECT_EQ((*r)["sid"], winplat::machine::user_sid(user));
    if (token) CloseHandle(token);
  }
}

}  // namespace
}  // namespace ipckern
