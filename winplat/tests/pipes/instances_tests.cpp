// Pipe instances across the machine's processes: CreateNamedPipe's checks, the instance limit,
// FILE_FLAG_FIRST_PIPE_INSTANCE, ERROR_PIPE_BUSY and WaitNamedPipe with its time-outs.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/clock.h"
#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Instances";
constexpr char16_t kControl[] = u"\\\\.\\pipe\\Orbell.Control";

class PipeInstances : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::clock::set_scale(1.0);
    testkit::MachineTest::TearDown();
  }
};

TEST_F(PipeInstances, CreateRefusesBadModesAndCounts) {
  struct Case {
    const char* label;
    DWORD open_mode, pipe_mode, instances;
  } cases[] = {
      {"no direction", FILE_FLAG_OVERLAPPED, kMessageDuplex, 1},
      {"message reads on a byte pipe", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_MESSAGE, 1},
      {"unknown mode bit", PIPE_ACCESS_DUPLEX, kMessageDuplex | 0x10, 1},
      {"no instances", PIPE_ACCESS_DUPLEX, kMessageDuplex, 0},
      {"more than unlimited", PIPE_ACCESS_DUPLEX, kMessageDuplex, 256},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateNamedPipeW(kPipe, c.open_mode, c.pipe_mode, c.instances, 512, 512, 0, nullptr),
              INVALID_HANDLE_VALUE)
        << c.label;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.label;
  }
}

TEST_F(PipeInstances, InstanceLimitAndFirstInstance) {
  std::vector<HANDLE> made;
  for (int i = 0; i < 2; ++i) made.push_back(server(kPipe, 2));
  for (HANDLE h : made) ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(server(kPipe, 2), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  EXPECT_EQ(
      CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, kMessageDuplex, 2, 0, 0, 0, nullptr),
      INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  for (HANDLE h : made) CloseHandle(h);
  // With every instance closed the name is free again, for a first instance too.
  HANDLE first =
      CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, kMessageDuplex, 1, 0, 0, 0, nullptr);
  EXPECT_NE(first, INVALID_HANDLE_VALUE);
  CloseHandle(first);
}

TESTKIT_CHILD(create_over_limit) {
  HANDLE h = server(kPipe, 1);
  CHILD_CHECK(1, h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY);
  h = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, kMessageDuplex, 1, 0, 0, 0, nullptr);
  CHILD_CHECK(2, h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED);
  return 0;
}

TESTKIT_CHILD(create_and_die) {
  HANDLE h = server(kPipe, 1);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  std::_Exit(0);  // the instance is left behind by a process that ended
}

TEST_F(PipeInstances, InstancesCountAcrossProcessesAndDieWithTheirProcess) {
  HANDLE mine = server(kPipe, 1);
  ASSERT_NE(mine, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testkit::run_child("create_over_limit"), 0);
  CloseHandle(mine);
  EXPECT_EQ(testkit::run_child("create_and_die"), 0);
  EXPECT_EQ(client(kPipe), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  mine =
      CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, kMessageDuplex, 1, 0, 0, 0, nullptr);
  EXPECT_NE(mine, INVALID_HANDLE_VALUE);
  CloseHandle(mine);
}

TEST_F(PipeInstances, WaitTimesOutOnTheMachineClockWhileEveryInstanceIsBusy) {
  HANDLE s = server(kPipe, 1, kMessageDuplex, PIPE_ACCESS_DUPLEX, nullptr, 5000);
  HANDLE taken = client(kPipe);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE);
  EXPECT_EQ(client(kPipe), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  winplat::clock::set_scale(1000.0);
  for (DWORD timeout : {DWORD{10000}, DWORD{NMPWAIT_USE_DEFAULT_WAIT}}) {  // the default: the pipe's 5000 ms
    SetLastError(0);
    EXPECT_FALSE(WaitNamedPipeW(kPipe, timeout)) << timeout;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT)) << timeout;
  }
  CloseHandle(taken);
  CloseHandle(s);
  EXPECT_FALSE(WaitNamedPipeW(kPipe, 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TESTKIT_CHILD(wait_for_free_instance) {
  HANDLE control = message_client(kControl);
  CHILD_CHECK(1, control != INVALID_HANDLE_VALUE);
  HANDLE h = client(kPipe);
  CHILD_CHECK(2, h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY);
  CHILD_CHECK(3, send(control, "busy"));
  CHILD_CHECK(4, WaitNamedPipeW(kPipe, NMPWAIT_WAIT_FOREVER));
  h = message_client(kPipe);
  CHILD_CHECK(5, h != INVALID_HANDLE_VALUE);
  CHILD_CHECK(6, send(h, "got in"));
  CloseHandle(h);
  CloseHandle(control);
  return 0;
}

TEST_F(PipeInstances, WaitingClientInAnotherProcessGetsTheFreedInstance) {
  HANDLE control = server(kControl);
  HANDLE s = server(kPipe, 1);
  HANDLE taken = client(kPipe);
  ASSERT_NE(taken, INVALID_HANDLE_VALUE);
  auto child = testkit::start_child("wait_for_free_instance");
  ASSERT_TRUE(ConnectNamedPipe(control, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  ASSERT_EQ(receive(control), "busy");
  CloseHandle(taken);
  ASSERT_TRUE(DisconnectNamedPipe(s));
  ASSERT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(receive(s), "got in");
  EXPECT_EQ(child.wait(), 0);
  CloseHandle(s);
  CloseHandle(control);
}

}  // namespace
