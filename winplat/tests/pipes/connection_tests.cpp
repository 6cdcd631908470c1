// The life of a connection: listening, connected, the peer gone (ERROR_BROKEN_PIPE on reads,
// ERROR_NO_DATA on writes), DisconnectNamedPipe (ERROR_PIPE_NOT_CONNECTED) and reconnecting, pipe
// directions, handle state and FlushFileBuffers.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Connection";

class PipeConnection : public testkit::MachineTest {};

DWORD read_error(HANDLE h) {
  char buf[8];
  DWORD n = 0;
  return ReadFile(h, buf, sizeof buf, &n, nullptr) ? ERROR_SUCCESS : GetLastError();
}

DWORD write_error(HANDLE h) {
  DWORD n = 0;
  return WriteFile(h, "x", 1, &n, nullptr) ? ERROR_SUCCESS : GetLastError();
}

TEST_F(PipeConnection, PeerGoneBreaksReadsAndWrites) {
  for (bool server_closes : {false, true}) {
    HANDLE s = server(kPipe);
    HANDLE c = message_client(kPipe);
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(send(c, "unread by nobody"));
    ASSERT_TRUE(send(s, "for the client"));
    HANDLE& gone = server_closes ? s : c;
    HANDLE stays = server_closes ? c : s;
    CloseHandle(gone);
    // What was written before the close is still read, then the pipe is broken.
    EXPECT_FALSE(receive(stays).starts_with("\x01")) << server_closes;
    EXPECT_EQ(read_error(stays), static_cast<DWORD>(ERROR_BROKEN_PIPE)) << server_closes;
    EXPECT_EQ(write_error(stays), static_cast<DWORD>(ERROR_NO_DATA)) << server_closes;
    CloseHandle(stays);
  }
}

TESTKIT_CHILD(say_and_die) {
  HANDLE h = message_client(kPipe);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  CHILD_CHECK(2, send(h, "last words"));
  std::_Exit(0);  // no CloseHandle: the process ends with the pipe open
}

TEST_F(PipeConnection, ClientProcessEndingBreaksThePipe) {
  HANDLE s = server(kPipe);
  auto child = testkit::start_child("say_and_die");
  ASSERT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(receive(s), "last words");
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(read_error(s), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_EQ(write_error(s), static_cast<DWORD>(ERROR_NO_DATA));
  // The instance stays taken until the server disconnects it.
  EXPECT_EQ(client(kPipe), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  ASSERT_TRUE(DisconnectNamedPipe(s));
  CloseHandle(s);
}

TEST_F(PipeConnection, DisconnectEndsTheClientAndDropsUnreadData) {
  HANDLE s = server(kPipe);
  HANDLE c = message_client(kPipe);
  ASSERT_TRUE(send(s, "never read"));
  ASSERT_TRUE(DisconnectNamedPipe(s));
  EXPECT_EQ(read_error(c), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  EXPECT_EQ(write_error(c), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  EXPECT_EQ(read_error(s), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  EXPECT_EQ(write_error(s), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  EXPECT_FALSE(DisconnectNamedPipe(s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  // A disconnected instance takes no client until ConnectNamedPipe listens again.
  EXPECT_EQ(client(kPipe), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  HANDLE second = INVALID_HANDLE_VALUE;
  HANDLE opener = start_thread([&]() -> DWORD {
    if (!WaitNamedPipeW(kPipe, NMPWAIT_WAIT_FOREVER)) return GetLastError();
    second = message_client(kPipe);
    return second == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  EXPECT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(join(opener), 0u);
  ASSERT_TRUE(send(second, "new client"));
  EXPECT_EQ(receive(s), "new client");
  CloseHandle(second);
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeConnection, ServerStatesBeforeAndAfterAClient) {
  HANDLE s = server(kPipe);
  EXPECT_EQ(read_error(s), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  EXPECT_EQ(write_error(s), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  EXPECT_EQ(GetFileType(s), static_cast<DWORD>(FILE_TYPE_PIPE));
  // A client that came and went before ConnectNamedPipe leaves nothing to serve.
  CloseHandle(client(kPipe));
  EXPECT_FALSE(ConnectNamedPipe(s, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
  EXPECT_FALSE(ConnectNamedPipe(INVALID_HANDLE_VALUE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(s);
}

TEST_F(PipeConnection, NonBlockingModeReturnsAtOnce) {
  HANDLE s = server(kPipe, 1, kMessageDuplex | PIPE_NOWAIT);
  ASSERT_NE(s, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ConnectNamedPipe(s, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
  HANDLE c = message_client(kPipe);
  EXPECT_FALSE(ConnectNamedPipe(s, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
  EXPECT_EQ(read_error(s), static_cast<DWORD>(ERROR_NO_DATA));
  ASSERT_TRUE(send(c, "now"));
  EXPECT_EQ(receive(s), "now");
  CloseHandle(c);
  CloseHandle(s);
}

TEST_F(PipeConnection, DirectionDecidesWhoMayReadAndWrite) {
  struct Case {
    DWORD open_mode;
    DWORD client_access;
    DWORD open_error;  // of the client's CreateFileW
    DWORD server_write, client_write;
  } cases[] = {
      {PIPE_ACCESS_INBOUND, GENERIC_READ, ERROR_ACCESS_DENIED, 0, 0},
      {PIPE_ACCESS_INBOUND, GENERIC_WRITE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {PIPE_ACCESS_OUTBOUND, GENERIC_WRITE, ERROR_ACCESS_DENIED, 0, 0},
      {PIPE_ACCESS_OUTBOUND, GENERIC_READ | FILE_WRITE_ATTRIBUTES, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
  };
  for (const auto& k : cases) {
    HANDLE s = server(kPipe, 1, kMessageDuplex, k.open_mode);
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    SetLastError(0);
    HANDLE c = client(kPipe, k.client_access);
    EXPECT_EQ(c == INVALID_HANDLE_VALUE ? GetLastError() : DWORD{ERROR_SUCCESS}, k.open_error) << k.open_mode;
    if (c != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(write_error(s), k.server_write) << k.open_mode;
      EXPECT_EQ(write_error(c), k.client_write) << k.open_mode;
      CloseHandle(c);
    }
    CloseHandle(s);
  }
}

TEST_F(PipeConnection, HandleStateAndInfo) {
  HANDLE s = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, kMessageDuplex, 3, 1000, 2000, 0, nullptr);
  HANDLE s2 = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, kMessageDuplex, 3, 1000, 2000, 0, nullptr);
  HANDLE c = client(kPipe);
  ASSERT_NE(c, INVALID_HANDLE_VALUE);
  struct Case {
    HANDLE h;
    DWORD flags;
  } ends[] = {{s, PIPE_SERVER_END | PIPE_TYPE_MESSAGE}, {c, PIPE_CLIENT_END | PIPE_TYPE_MESSAGE}};
  for (const auto& e : ends) {
    DWORD flags = 99, out = 0, in = 0, max = 0;
    ASSERT_TRUE(GetNamedPipeInfo(e.h, &flags, &out, &in, &max));
    EXPECT_EQ(flags, e.flags);
    EXPECT_EQ(out, 1000u);
    EXPECT_EQ(in, 2000u);
    EXPECT_EQ(max, 3u);
    DWORD instances = 0;
    ASSERT_TRUE(GetNamedPipeHandleStateW(e.h, nullptr, &instances, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(instances, 2u);
  }
  DWORD state = 99;
  ASSERT_TRUE(GetNamedPipeHandleStateW(c, &state, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(state, static_cast<DWORD>(PIPE_READMODE_BYTE | PIPE_WAIT));  // a client starts in byte mode
  DWORD mode = PIPE_READMODE_MESSAGE;
  ASSERT_TRUE(SetNamedPipeHandleState(c, &mode, nullptr, nullptr));
  ASSERT_TRUE(GetNamedPipeHandleStateW(c, &state, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(state, static_cast<DWORD>(PIPE_READMODE_MESSAGE));
  DWORD count = 4;
  EXPECT_FALSE(SetNamedPipeHandleState(c, &mode, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(c);
  CloseHandle(s2);
  CloseHandle(s);
}

TEST_F(PipeConnection, MessageReadModeNeedsAMessagePipeAndTheRightToSetIt) {
  struct Case {
    DWORD pipe_mode;
    DWORD open_mode;
    DWORD access;
    DWORD error;
  } cases[] = {
      {PIPE_TYPE_BYTE, PIPE_ACCESS_DUPLEX, GENERIC_READ | GENERIC_WRITE, ERROR_INVALID_PARAMETER},
      {kMessageDuplex, PIPE_ACCESS_DUPLEX, GENERIC_READ | GENERIC_WRITE, ERROR_SUCCESS},
      {kMessageDuplex, PIPE_ACCESS_OUTBOUND, GENERIC_READ, ERROR_ACCESS_DENIED},
      {kMessageDuplex, PIPE_ACCESS_OUTBOUND, GENERIC_READ | FILE_WRITE_ATTRIBUTES, ERROR_SUCCESS},
  };
  for (const auto& k : cases) {
    HANDLE s = server(kPipe, 1, k.pipe_mode, k.open_mode);
    HANDLE c = client(kPipe, k.access);
    ASSERT_NE(c, INVALID_HANDLE_VALUE);
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetLastError(0);
    BOOL ok = SetNamedPipeHandleState(c, &mode, nullptr, nullptr);
    EXPECT_EQ(ok ? DWORD{ERROR_SUCCESS} : GetLastError(), k.error) << k.pipe_mode << " " << k.access;
    CloseHandle(c);
    CloseHandle(s);
  }
}

TEST_F(PipeConnection, FlushWaitsUntilThePeerHasRead) {
  HANDLE s = server(kPipe);
  HANDLE c = message_client(kPipe);
  HANDLE flushed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE writer = start_thread([&]() -> DWORD {
    if (!send(s, "please read me")) return 1;
    BOOL ok = FlushFileBuffers(s);
    SetEvent(flushed);
    return ok ? 0 : 2;
  });
  // Nothing has read the message yet, so the flush is still waiting.
  EXPECT_EQ(WaitForSingleObject(flushed, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(receive(c), "please read me");
  EXPECT_EQ(join(writer), 0u);
  EXPECT_TRUE(FlushFileBuffers(s));  // nothing left to wait for
  CloseHandle(flushed);
  CloseHandle(c);
  CloseHandle(s);
}

}  // namespace
