// A pipe's descriptor guards its later instances as well as its clients, and a client that lets the
// server only identify it leaves the server acting as itself.
#include <gtest/gtest.h>
#include <sddl.h>
#include <unistd.h>
#include <windows.h>

#include <string>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/security.h"
#include "testkit/strings.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Rights";
constexpr char16_t kGuarded[] = u"Global\\Orbell.AdminsOnly";

#define CHILD_CHECK(step, cond) \
  do {                          \
    if (!(cond)) return (step); \
  } while (0)

class PipeRights : public testkit::MachineTest {
 protected:
  static testkit::ChildProcess start_as(const char* account, const char* body, const std::vector<std::string>& args) {
    ScopedEnv user("ORBELL_USER", account);
    return testkit::start_child(body, args);
  }
};

using Attributes = testkit::SddlAttributes;

// args[0]: "first" for FILE_FLAG_FIRST_PIPE_INSTANCE. 0: an instance was made; 5: ERROR_ACCESS_DENIED.
TESTKIT_CHILD(add_instance) {
  DWORD mode = PIPE_ACCESS_DUPLEX | (args.at(0) == "first" ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  SetLastError(0);
  HANDLE h = CreateNamedPipeW(kPipe, mode, kMessageDuplex, PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? 5 : 1;
  CloseHandle(h);
  return 0;
}

// Without a descriptor only LocalSystem, Administrators and the creator may add instances; with one,
// the accounts it grants FILE_CREATE_PIPE_INSTANCE.
TEST_F(PipeRights, LaterInstancesNeedTheRightToAddOne) {
  struct Case {
    const char16_t* sddl;  // nullptr: the default
    const char* account;
    const char* flag;
    int result;  // 0 made, 5 ERROR_ACCESS_DENIED
  } cases[] = {
      {nullptr, "Visitor", "", 5},
      {nullptr, "SYSTEM", "", 0},
      {nullptr, "User", "", 0},  // the creator's account in another process
      {nullptr, "User", "first", 5},
      {nullptr, "SYSTEM", "first", 5},
      {u"D:(A;;GR;;;WD)", "Visitor", "", 5},
      {u"D:(A;;GR;;;WD)", "SYSTEM", "", 5},
      {u"D:(A;;0x00000004;;;WD)", "Visitor", "", 0},  // FILE_CREATE_PIPE_INSTANCE alone
      {u"D:(A;;GA;;;WD)", "Visitor", "", 0},
      {u"D:(A;;GA;;;WD)", "Visitor", "first", 5},
  };
  for (const auto& c : cases) {
    const std::string what = (c.sddl ? testkit::u8(c.sddl) : std::string("default")) + " " + c.account + " " + c.flag;
    Attributes sa(c.sddl);
    HANDLE first = server(kPipe, PIPE_UNLIMITED_INSTANCES, kMessageDuplex, PIPE_ACCESS_DUPLEX, sa.get());
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << what;
    auto child = start_as(c.account, "add_instance", {c.flag});
    EXPECT_EQ(child.wait(), c.result) << what;
    CloseHandle(first);
  }
}

// Connects with the quality of service in args[0] and checks the server's pid (args[1]).
TESTKIT_CHILD(qos_client) {
  DWORD flags = static_cast<DWORD>(std::stoul(args.at(0)));
  HANDLE h = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  ULONG pid = 0;
  CHILD_CHECK(2, GetNamedPipeServerProcessId(h, &pid) && pid == std::stoul(args.at(1)));
  CHILD_CHECK(3, GetNamedPipeClientProcessId(h, &pid) && pid == static_cast<ULONG>(::getpid()));
  CHILD_CHECK(4, send(h, "hello"));
  CHILD_CHECK(5, receive(h) == "done");
  CloseHandle(h);
  return 0;
}

DWORD impersonation_level(HANDLE token) {
  DWORD level = 0xFFFFFFFF, size = 0;
  GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof level, &size);
  return level;
}

// The server (an administrator) impersonates a Guest client, then opens an event only administrators
// may open: an identifying client leaves the server acting as itself, an impersonated one does not.
TEST_F(PipeRights, AnIdentificationTokenLeavesTheServerActingAsItself) {
  Attributes admins(u"D:(A;;GA;;;BA)");
  HANDLE guarded = CreateEventW(admins.get(), TRUE, FALSE, kGuarded);
  ASSERT_NE(guarded, nullptr);
  Attributes everyone(u"D:(A;;GRGW;;;WD)");
  struct Case {
    DWORD flags;
    DWORD level;
    bool opens;  // the guarded event while impersonating
  } cases[] = {
      {SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, SecurityIdentification, true},
      {0, SecurityImpersonation, false},  // without a quality of service: impersonation
      {SECURITY_SQOS_PRESENT | SECURITY_IMPERSONATION, SecurityImpersonation, false},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.flags);
    HANDLE pipe = server(kPipe, 1, kMessageDuplex, PIPE_ACCESS_DUPLEX, everyone.get());
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << what;
    auto child = start_as("Guest", "qos_client", {std::to_string(c.flags), std::to_string(::getpid())});
    ASSERT_TRUE(ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) << what;
    EXPECT_EQ(receive(pipe), "hello") << what;
    ULONG pid = 0;
    ASSERT_TRUE(GetNamedPipeClientProcessId(pipe, &pid)) << what;
    EXPECT_EQ(pid, static_cast<ULONG>(child.pid)) << what;
    ASSERT_TRUE(GetNamedPipeServerProcessId(pipe, &pid)) << what;
    EXPECT_EQ(pid, static_cast<ULONG>(::getpid())) << what;

    ASSERT_TRUE(ImpersonateNamedPipeClient(pipe)) << what;
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) << what;
    EXPECT_EQ(impersonation_level(token), c.level) << what;
    CloseHandle(token);
    SetLastError(0);
    HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, kGuarded);
    EXPECT_EQ(opened != nullptr, c.opens) << what;
    if (opened) {
      CloseHandle(opened);
    } else {
      EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << what;
    }
    EXPECT_TRUE(RevertToSelf());

    ASSERT_TRUE(send(pipe, "done")) << what;
    EXPECT_EQ(child.wait(), 0) << what;
    CloseHandle(pipe);
  }
  CloseHandle(guarded);
}

}  // namespace
