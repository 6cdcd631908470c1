// Across real processes: a pipe server takes its client's account, session and allowed level; a
// program started with a session user's token runs as that user in that session.
#include <gtest/gtest.h>
#include <sddl.h>
#include <userenv.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/process_control.h>
#include <wtsapi32.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"
#include "testkit/strings.h"
#include "token_test_util.h"

namespace {

using namespace token_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Impersonate";

#define CHILD_CHECK(step, cond) \
  do {                          \
    if (!(cond)) return (step); \
  } while (0)

// Connects with the quality of service in args[0], tells the server its own token's SID, waits for "done".
TESTKIT_CHILD(pipe_client) {
  DWORD flags = static_cast<DWORD>(std::stoul(args.at(0)));
  HANDLE h = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  HANDLE self = nullptr;
  CHILD_CHECK(2, OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &self));
  std::string sid = user_sid(self);
  DWORD n = 0;
  CHILD_CHECK(3, WriteFile(h, sid.data(), static_cast<DWORD>(sid.size()), &n, nullptr));
  char reply[8] = {};
  CHILD_CHECK(4, ReadFile(h, reply, sizeof reply, &n, nullptr) && std::string(reply, n) == "done");
  CloseHandle(h);
  CloseHandle(self);
  return 0;
}

class ImpersonationTest : public testkit::MachineTest {};

TEST_F(ImpersonationTest, ThePipeServerTakesTheClientsAccountSessionAndLevel) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GRGW;;;WD)", SDDL_REVISION_1,
                                                                   &sa.lpSecurityDescriptor, nullptr));
  constexpr DWORD kQos = SECURITY_SQOS_PRESENT;
  struct Case {
    const char* server;
    const char* client;
    DWORD flags;
    DWORD level;  // of the thread's token; 0xFFFFFFFF: OpenThreadToken fails (anonymous)
  } cases[] = {
      {"User", "Guest", 0, SecurityImpersonation},  // an administrator impersonates anyone
      {"NETWORK SERVICE", "Guest", 0, SecurityImpersonation},
      {"Guest", "Operator", 0, SecurityIdentification},  // a plain account only identifies others
      {"Guest", "Guest", 0, SecurityImpersonation},
      {"User", "Guest", kQos | SECURITY_IDENTIFICATION, SecurityIdentification},
      {"User", "Guest", kQos | SECURITY_DELEGATION, SecurityDelegation},
      {"User", "Guest", kQos | SECURITY_ANONYMOUS, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.server) + " <- " + c.client + " " + std::to_string(c.flags);
    HANDLE pipe = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                   512, 512, 0, &sa);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << what;
    EXPECT_FALSE(ImpersonateNamedPipeClient(pipe)) << what;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_CANNOT_IMPERSONATE}) << what;
    testkit::ChildProcess child;
    {
      ScopedEnv user("ORBELL_USER", c.client);
      ScopedEnv session("ORBELL_SESSION", "3");
      child = testkit::start_child("pipe_client", {std::to_string(c.flags)});
    }
    ASSERT_TRUE(ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) << what;
    char buf[128];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(pipe, buf, sizeof buf, &n, nullptr)) << what;
    const std::string client_sid(buf, n);
    {
      ScopedEnv server("ORBELL_USER", c.server);
      ASSERT_TRUE(ImpersonateNamedPipeClient(pipe)) << what;
      HANDLE t = nullptr;
      BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t);
      if (c.level == 0xFFFFFFFF) {
        EXPECT_FALSE(opened) << what;
        EXPECT_EQ(GetLastError(), DWORD{ERROR_CANT_OPEN_ANONYMOUS}) << what;
      } else {
        ASSERT_TRUE(opened) << what;
        EXPECT_EQ(user_sid(t), client_sid) << what;
        EXPECT_EQ(client_sid, account_sid(c.client)) << what;
        EXPECT_EQ(token_dword(t, TokenSessionId), 3u) << what;
        EXPECT_EQ(token_dword(t, TokenImpersonationLevel), c.level) << what;
        CloseHandle(t);
      }
      EXPECT_TRUE(RevertToSelf());
    }
    ASSERT_TRUE(WriteFile(pipe, "done", 4, &n, nullptr)) << what;
    EXPECT_EQ(child.wait(), 0) << what;
    CloseHandle(pipe);
  }
  LocalFree(sa.lpSecurityDescriptor);
  EXPECT_FALSE(ImpersonateNamedPipeClient(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777))));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

// Started by CreateProcessAsUserW: checks who it runs as (args: SID, session, user name).
TESTKIT_CHILD(report_identity) {
  DWORD expected_session = static_cast<DWORD>(std::stoul(args.at(1)));
  DWORD session = 0xFFFFFFFF;
  CHILD_CHECK(1, ProcessIdToSessionId(GetCurrentProcessId(), &session) && session == expected_session);
  HANDLE self = nullptr;
  CHILD_CHECK(2, OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &self));
  CHILD_CHECK(3, user_sid(self) == args.at(0));
  CHILD_CHECK(4, token_dword(self, TokenSessionId) == expected_session);
  WCHAR name[64] = {};
  CHILD_CHECK(5, GetEnvironmentVariableW(u"USERNAME", name, 64) && testkit::u8(name) == args.at(2));
  CloseHandle(self);
  return 0;
}

TEST_F(ImpersonationTest, AProgramStartedWithASessionUsersTokenRunsAsThatUserInThatSession) {
  winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
  winplat::SetMachineSetting("sessions", "1", "Console,Active,Guest");
  const std::u16string program = testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(),
                                                          u"C:\\Program Files\\Orbell", u"token_tests.exe");
  ScopedEnv system("ORBELL_USER", "SYSTEM");
  ScopedEnv services("ORBELL_SESSION", "0");
  HANDLE user = nullptr;
  ASSERT_TRUE(WTSQueryUserToken(1, &user));
  struct Case {
    DWORD session;  // moved there with SetTokenInformation when not 1
  } cases[] = {{1}, {2}};
  for (const auto& c : cases) {
    HANDLE primary = nullptr;
    ASSERT_TRUE(DuplicateTokenEx(user, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenPrimary, &primary));
    DWORD session = c.session;
    if (session != 1) {
      ASSERT_TRUE(SetTokenInformation(primary, TokenSessionId, &session, sizeof session));
    }
    LPVOID env = nullptr;
    ASSERT_TRUE(CreateEnvironmentBlock(&env, primary, FALSE));
    testkit::StartOptions options;
    options.token = primary;
    options.environment = env;
    options.flags = CREATE_UNICODE_ENVIRONMENT;
    auto p = testkit::start_process(u"\"" + program + u"\" --testkit-child=report_identity " +
                                        testkit::u16(account_sid("Guest")) + u" " +
                                        testkit::u16(std::to_string(c.session)) + u" Guest",
                                    options);
    ASSERT_TRUE(p) << GetLastError();
    EXPECT_EQ(p.finish(kLong), 0u) << c.session;
    DestroyEnvironmentBlock(env);
    CloseHandle(primary);
  }
  // An impersonation token cannot start a program.
  HANDLE imp = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(user, 0, nullptr, SecurityImpersonation, TokenImpersonation, &imp));
  testkit::StartOptions options;
  options.token = imp;
  EXPECT_FALSE(testkit::start_process(u"\"" + program + u"\" --testkit-child=report_identity x 1 Guest", options));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_TOKEN_TYPE});
  CloseHandle(imp);
  CloseHandle(user);
}

}  // namespace
