// Messages on a pipe: a round trip between two processes, messages read in parts with
// ERROR_MORE_DATA, byte read mode across messages, empty and large messages, PeekNamedPipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Messages";

class PipeMessages : public testkit::MachineTest {};

TESTKIT_CHILD(echo_upper) {
  HANDLE h = message_client(kPipe);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  for (const char* text : {"first request", "second"}) {
    CHILD_CHECK(2, send(h, text));
    std::string reply = receive(h, 5);  // smaller than each reply: read in parts
    std::string expected = text;
    for (auto& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CHILD_CHECK(3, reply == expected);
  }
  CloseHandle(h);
  return 0;
}

TEST_F(PipeMessages, RoundTripBetweenProcessesKeepsMessageBoundaries) {
  HANDLE s = server(kPipe);
  ASSERT_NE(s, INVALID_HANDLE_VALUE);
  auto child = testkit::start_child("echo_upper");
  ASSERT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  for (int i = 0; i < 2; ++i) {
    std::string request = receive(s);
    ASSERT_FALSE(request.empty());
    for (auto& c : request) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(send(s, request));
  }
  EXPECT_EQ(child.wait(), 0);
  char byte = 0;
  DWORD n = 0;
  EXPECT_FALSE(ReadFile(s, &byte, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  CloseHandle(s);
}

struct Pair {
  HANDLE s = INVALID_HANDLE_VALUE;
  HANDLE c = INVALID_HANDLE_VALUE;
  ~Pair() {
    if (c != INVALID_HANDLE_VALUE) CloseHandle(c);
    if (s != INVALID_HANDLE_VALUE) CloseHandle(s);
  }
};

void open_pair(Pair& p, DWORD pipe_mode = kMessageDuplex, bool message_client_mode = true) {
  p.s = server(kPipe, 1, pipe_mode);
  ASSERT_NE(p.s, INVALID_HANDLE_VALUE);
  p.c = message_client_mode ? message_client(kPipe) : client(kPipe);
  ASSERT_NE(p.c, INVALID_HANDLE_VALUE);
  ASSERT_FALSE(ConnectNamedPipe(p.s, nullptr));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
}

TEST_F(PipeMessages, SmallBufferReadsAMessageInPartsWithMoreData) {
  Pair p;
  open_pair(p);
  ASSERT_TRUE(send(p.s, "0123456789"));
  ASSERT_TRUE(send(p.s, "next"));
  struct Step {
    DWORD size;
    BOOL ok;
    DWORD error;
    std::string bytes;
  } steps[] = {
      {4, FALSE, ERROR_MORE_DATA, "0123"},
      {0, FALSE, ERROR_MORE_DATA, ""},
      {4, FALSE, ERROR_MORE_DATA, "4567"},
      {4, TRUE, 0, "89"},  // the rest of the message, never the start of the next
      {16, TRUE, 0, "next"},
  };
  for (const auto& st : steps) {
    char buf[16] = {};
    DWORD n = 99;
    SetLastError(0);
    BOOL ok = ReadFile(p.c, buf, st.size, &n, nullptr);
    EXPECT_EQ(ok, st.ok) << st.bytes;
    if (!st.ok) {
      EXPECT_EQ(GetLastError(), st.error) << st.bytes;
    }
    EXPECT_EQ(std::string(buf, n), st.bytes);
  }
}

TEST_F(PipeMessages, ByteReadModeReadsAcrossMessages) {
  Pair p;
  open_pair(p, kMessageDuplex, false);  // the client starts in byte read mode
  ASSERT_TRUE(send(p.s, "abc"));
  ASSERT_TRUE(send(p.s, "def"));
  char buf[16] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(p.c, buf, 5, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "abcde");
  ASSERT_TRUE(ReadFile(p.c, buf, 16, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "f");
}

TEST_F(PipeMessages, EmptyMessagesArriveAsMessagesOfTheirOwn) {
  Pair p;
  open_pair(p);
  DWORD n = 99;
  ASSERT_TRUE(WriteFile(p.c, "", 0, &n, nullptr));
  EXPECT_EQ(n, 0u);
  ASSERT_TRUE(send(p.c, "after"));
  char buf[16];
  n = 99;
  ASSERT_TRUE(ReadFile(p.s, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(receive(p.s), "after");
}

TEST_F(PipeMessages, MessageLargerThanTheBuffersGoesThroughWhole) {
  Pair p;
  open_pair(p);
  std::string big(3 * 1024 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  HANDLE writer = start_thread([&]() -> DWORD { return send(p.s, big) ? 0 : GetLastError(); });
  std::vector<char> buf(big.size() + 16);
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(p.c, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr));
  EXPECT_EQ(join(writer), 0u);
  ASSERT_EQ(n, big.size());
  EXPECT_EQ(std::string(buf.data(), n), big);
}

TEST_F(PipeMessages, PeekShowsWhatWaitsWithoutTakingIt) {
  struct Case {
    DWORD pipe_mode;
    DWORD read, available, left;
    std::string seen;
  } cases[] = {
      {kMessageDuplex, 3, 11, 2, "hel"},                            // message pipe: this message only
      {PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, 8, 11, 0, "hellowor"},  // byte pipe: across writes
  };
  for (const auto& c : cases) {
    Pair p;
    open_pair(p, c.pipe_mode, false);
    ASSERT_TRUE(send(p.s, "hello"));
    ASSERT_TRUE(send(p.s, "world!"));
    char buf[8] = {};
    DWORD read = 0, available = 0, left = 0;
    ASSERT_TRUE(PeekNamedPipe(p.c, buf, c.read, &read, &available, &left));
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(available, c.available);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(std::string(buf, read), c.seen);
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(p.c, buf, 5, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello");
  }
}

}  // namespace
