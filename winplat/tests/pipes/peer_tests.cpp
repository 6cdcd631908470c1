// Who is at the other end: the client's real pid, account and session as the server sees them, the
// server's pid as the client sees it, and the pipe's security descriptor deciding which accounts may
// open it.
#include <gtest/gtest.h>
#include <sddl.h>
#include <unistd.h>
#include <windows.h>
#include <winplat/pipes_control.h>

#include <string>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Peer";

class PipePeer : public testkit::MachineTest {
 protected:
  // Starts `body` as a child running as `account` in `session`.
  testkit::ChildProcess start_as(const char* body, const char* account, const char* session,
                                 const std::vector<std::string>& args = {}) {
    ScopedEnv user("ORBELL_USER", account);
    ScopedEnv sess("ORBELL_SESSION", session);
    return testkit::start_child(body, args);
  }
};

TESTKIT_CHILD(client_checks_server) {
  HANDLE h = CreateFileW(
      kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
      SECURITY_SQOS_PRESENT | (args.at(1) == "identify" ? SECURITY_IDENTIFICATION : SECURITY_IMPERSONATION), nullptr);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  ULONG pid = 0, session = 99;
  CHILD_CHECK(2, GetNamedPipeServerProcessId(h, &pid) && pid == std::stoul(args.at(0)));
  CHILD_CHECK(3, GetNamedPipeServerSessionId(h, &session) && session == 1);
  CHILD_CHECK(4, GetNamedPipeClientProcessId(h, &pid) && pid == static_cast<ULONG>(::getpid()));
  CHILD_CHECK(5, send(h, "who am I"));
  CHILD_CHECK(6, receive(h) == "bye");
  CloseHandle(h);
  return 0;
}

TEST_F(PipePeer, ServerLearnsTheClientsRealPidAccountAndSession) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GRGW;;;WD)", SDDL_REVISION_1,
                                                                   &sa.lpSecurityDescriptor, nullptr));
  struct Case {
    const char* level;
    DWORD name_error;  // of the user-name query
  } cases[] = {{"impersonate", ERROR_SUCCESS}, {"identify", ERROR_BAD_IMPERSONATION_LEVEL}};
  for (const auto& k : cases) {
    HANDLE s = server(kPipe, 1, kMessageDuplex, PIPE_ACCESS_DUPLEX, &sa);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    auto child = start_as("client_checks_server", "Operator", "3", {std::to_string(::getpid()), k.level});
    ASSERT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    EXPECT_EQ(receive(s), "who am I");
    ULONG pid = 0, session = 0;
    ASSERT_TRUE(GetNamedPipeClientProcessId(s, &pid));
    EXPECT_EQ(pid, static_cast<ULONG>(child.pid));
    ASSERT_TRUE(GetNamedPipeClientSessionId(s, &session));
    EXPECT_EQ(session, 3u);
    ASSERT_TRUE(GetNamedPipeServerProcessId(s, &pid));
    EXPECT_EQ(pid, static_cast<ULONG>(::getpid()));
    WCHAR user[64] = {};
    SetLastError(0);
    BOOL named = GetNamedPipeHandleStateW(s, nullptr, nullptr, nullptr, nullptr, user, 64);
    EXPECT_EQ(named ? DWORD{ERROR_SUCCESS} : GetLastError(), k.name_error) << k.level;
    if (named) {
      EXPECT_EQ(std::u16string(user), u"Operator");
    }
    auto identity = winplat::PipeClientIdentity(s);
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(identity->account, "Operator");
    EXPECT_EQ(identity->pid, static_cast<DWORD>(child.pid));
    ASSERT_TRUE(send(s, "bye"));
    EXPECT_EQ(child.wait(), 0) << k.level;
    CloseHandle(s);
  }
  LocalFree(sa.lpSecurityDescriptor);
}

TESTKIT_CHILD(try_open) {
  DWORD access = args.at(0) == "rw" ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  HANDLE h = CreateFileW(kPipe, access, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? 5 : 1;
  CloseHandle(h);
  return 0;
}

// Without a descriptor a pipe gives full control to LocalSystem, Administrators and its creator and
// read access to everyone else; a descriptor given at creation decides instead.
TEST_F(PipePeer, TheDescriptorDecidesWhichAccountsMayOpen) {
  struct Case {
    const char16_t* sddl;  // nullptr: the default
    const char* account;
    const char* access;
    int result;  // 0 opened, 5 ERROR_ACCESS_DENIED
  } cases[] = {
      {nullptr, "Visitor", "rw", 5},
      {nullptr, "Visitor", "r", 0},
      {nullptr, "SYSTEM", "rw", 0},
      {nullptr, "User", "rw", 0},  // the creator
      {u"D:(A;;GRGW;;;WD)", "Visitor", "rw", 0},
      {u"D:(A;;GA;;;BA)", "Visitor", "r", 5},
      {u"D:(A;;GA;;;BA)", "SYSTEM", "rw", 0},
  };
  for (const auto& k : cases) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    if (k.sddl) {
      ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(k.sddl, SDDL_REVISION_1,
                                                                       &sa.lpSecurityDescriptor, nullptr));
    }
    HANDLE s = server(kPipe, 1, kMessageDuplex, PIPE_ACCESS_DUPLEX, k.sddl ? &sa : nullptr);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    auto child = start_as("try_open", k.account, "1", {k.access});
    EXPECT_EQ(child.wait(), k.result) << (k.sddl ? testkit::u8(k.sddl) : "default") << " " << k.account << " "
                                      << k.access;
    CloseHandle(s);
    if (sa.lpSecurityDescriptor) LocalFree(sa.lpSecurityDescriptor);
  }
}

}  // namespace
