// Overlapped I/O on pipes: ConnectNamedPipe and ReadFile that return ERROR_IO_PENDING, the event
// reset at the start and set at completion, GetOverlappedResult, CancelIo and CancelIoEx.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Overlapped";

class PipeOverlapped : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    event_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // signalled, so a reset shows
    ov_.hEvent = event_;
  }
  void TearDown() override {
    CloseHandle(event_);
    testkit::MachineTest::TearDown();
  }

  HANDLE overlapped_server() { return server(kPipe, 1, kMessageDuplex, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED); }

  // Server and client connected, the server in overlapped mode.
  void connect_pair(HANDLE& s, HANDLE& c) {
    s = overlapped_server();
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    c = message_client(kPipe);
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ASSERT_FALSE(ConnectNamedPipe(s, &ov));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
  }

  void expect_pending(BOOL ok) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_EQ(WaitForSingleObject(event_, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the event is reset at the start";
    EXPECT_FALSE(HasOverlappedIoCompleted(&ov_));
    DWORD n = 0;
    EXPECT_FALSE(GetOverlappedResult(nullptr, &ov_, &n, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
  }

  HANDLE event_ = nullptr;
  OVERLAPPED ov_{};
};

TESTKIT_CHILD(connect_and_say) {
  HANDLE h = message_client(kPipe);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  CHILD_CHECK(2, send(h, "over there"));
  CloseHandle(h);
  return 0;
}

TEST_F(PipeOverlapped, ConnectAndReadCompleteThroughTheEvent) {
  HANDLE s = overlapped_server();
  ASSERT_NE(s, INVALID_HANDLE_VALUE);
  expect_pending(ConnectNamedPipe(s, &ov_));
  auto child = testkit::start_child("connect_and_say");
  ASSERT_EQ(WaitForSingleObject(event_, kLong), WAIT_OBJECT_0);
  DWORD n = 99;
  EXPECT_TRUE(GetOverlappedResult(s, &ov_, &n, TRUE));
  EXPECT_TRUE(HasOverlappedIoCompleted(&ov_));

  char buf[64] = {};
  BOOL ok = ReadFile(s, buf, sizeof buf, nullptr, &ov_);
  if (!ok) {
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  EXPECT_TRUE(GetOverlappedResult(s, &ov_, &n, TRUE));
  EXPECT_EQ(std::string(buf, n), "over there");
  EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
  EXPECT_EQ(child.wait(), 0);
  CloseHandle(s);
}

TEST_F(PipeOverlapped, PendingReadCompletesWithTheMessageOrMoreData) {
  HANDLE s, c;
  connect_pair(s, c);
  struct Case {
    DWORD size;
    BOOL ok;
    DWORD error;
    std::string bytes;
  } cases[] = {{32, TRUE, 0, "a message"}, {4, FALSE, ERROR_MORE_DATA, "a me"}};
  for (const auto& k : cases) {
    char buf[32] = {};
    expect_pending(ReadFile(s, buf, k.size, nullptr, &ov_));
    ASSERT_TRUE(send(c, "a message"));
    DWORD n = 0;
    EXPECT_EQ(GetOverlappedResult(s, &ov_, &n, TRUE), k.ok);
    if (!k.ok) {
      EXPECT_EQ(GetLastError(), k.error);
    }
    EXPECT_EQ(std::string(buf, n), k.bytes);
    EXPECT_EQ(WaitForSingleObject(event_, 0), WAIT_OBJECT_0);
    if (!k.ok) receive(s);  // the rest
  }
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeOverlapped, WriteLargerThanThePipeHoldsCompletesOnceRead) {
  HANDLE s, c;
  connect_pair(s, c);
  std::string big(4 * 1024 * 1024, 'w');
  expect_pending(WriteFile(s, big.data(), static_cast<DWORD>(big.size()), nullptr, &ov_));
  EXPECT_EQ(receive(c, 64 * 1024), big);
  DWORD n = 0;
  EXPECT_TRUE(GetOverlappedResult(s, &ov_, &n, TRUE));
  EXPECT_EQ(n, big.size());
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeOverlapped, CancelIoAbortsOnlyTheCallingThreadsOperations) {
  HANDLE s, c;
  connect_pair(s, c);
  char buf[16];
  expect_pending(ReadFile(s, buf, sizeof buf, nullptr, &ov_));
  // Another thread's CancelIo leaves this thread's read alone.
  HANDLE other = start_thread([&]() -> DWORD { return CancelIo(s) ? 0 : GetLastError(); });
  EXPECT_EQ(join(other), 0u);
  EXPECT_FALSE(HasOverlappedIoCompleted(&ov_));
  ASSERT_TRUE(CancelIo(s));
  ASSERT_EQ(WaitForSingleObject(event_, kLong), WAIT_OBJECT_0);
  DWORD n = 99;
  EXPECT_FALSE(GetOverlappedResult(s, &ov_, &n, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(n, 0u);
  // The pipe goes on: the next message is whole.
  ASSERT_TRUE(send(c, "still here"));
  EXPECT_EQ(receive(s), "still here");
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeOverlapped, CancelIoExTakesTheNamedOperationFromAnyThread) {
  HANDLE s, c;
  connect_pair(s, c);
  char buf[16];
  expect_pending(ReadFile(s, buf, sizeof buf, nullptr, &ov_));
  OVERLAPPED unrelated{};
  HANDLE other = start_thread([&]() -> DWORD {
    if (CancelIoEx(s, &unrelated) || GetLastError() != ERROR_NOT_FOUND) return 1;
    return CancelIoEx(s, &ov_) ? 0 : 2;
  });
  EXPECT_EQ(join(other), 0u);
  DWORD n = 0;
  EXPECT_FALSE(GetOverlappedResult(s, &ov_, &n, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_FALSE(CancelIoEx(s, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  EXPECT_FALSE(CancelIo(reinterpret_cast<HANDLE>(uintptr_t{0x7ff0})));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeOverlapped, ClosingTheHandleAbortsWhatIsPending) {
  HANDLE s, c;
  connect_pair(s, c);
  char buf[16];
  expect_pending(ReadFile(s, buf, sizeof buf, nullptr, &ov_));
  CloseHandle(s);
  ASSERT_EQ(WaitForSingleObject(event_, kLong), WAIT_OBJECT_0);
  DWORD n = 0;
  EXPECT_FALSE(GetOverlappedResult(nullptr, &ov_, &n, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  CloseHandle(c);
}

TEST_F(PipeOverlapped, ResultWithoutAnEventWaitsForTheOperation) {
  HANDLE s, c;
  connect_pair(s, c);
  OVERLAPPED ov{};  // no event: the wait is on the operation
  char buf[16] = {};
  BOOL ok = ReadFile(s, buf, sizeof buf, nullptr, &ov);
  ASSERT_FALSE(ok);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  HANDLE writer = start_thread([&]() -> DWORD { return send(c, "late") ? 0 : 1; });
  DWORD n = 0;
  EXPECT_TRUE(GetOverlappedResult(s, &ov, &n, TRUE));
  EXPECT_EQ(std::string(buf, n), "late");
  EXPECT_EQ(join(writer), 0u);
  CloseHandle(c);
  CloseHandle(s);
}

}  // namespace
