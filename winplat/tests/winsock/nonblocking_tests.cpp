// Non-blocking sockets and select with the Windows fd_set: WSAEWOULDBLOCK, a connect that shows in
// the write set (or the except set when refused), time-outs on the machine clock.
#include <winplat/clock_control.h>

#include "winsock_fixture.h"

namespace {

using namespace wstest;

// Checks that calls on non-blocking sockets return at once with WSAEWOULDBLOCK and that select
// then tells when they can go on. Sockets are switched by set_nonblocking, and the fixture's
// helpers supply the listeners and callers. On return select leaves only the ready sockets in its
// sets, so a set has to be filled again before another wait. Waits of five seconds are upper
// limits that end early when a socket is ready; only the time-out test runs its wait to the end,
// on a clock made faster.
class NonBlockingTest : public WinsockTest {};

// A failed ASSERT_EQ leaves only this helper, not the test that called it.
void set_nonblocking(SOCKET s) {
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
}

TEST_F(NonBlockingTest, FdSetMacrosKeepAnArrayOfSockets) {
  // The 8 is the four-byte count plus four bytes of padding before the eight-byte handles.
  static_assert(FD_SETSIZE == 64 && sizeof(fd_set) == 8 + 64 * sizeof(SOCKET));
  static_assert((DWORD)FIONBIO == 0x8004667Eu && (DWORD)FIONREAD == 0x4004667Fu);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0x104, &set);
  FD_SET(0x108, &set);
  FD_SET(0x104, &set);  // already there
  FD_SET(0x10c, &set);
  EXPECT_EQ(set.fd_count, 3u);
  FD_CLR(0x104, &set);
  ASSERT_EQ(set.fd_count, 2u);
  EXPECT_EQ(set.fd_array[0], 0x108u);  // the rest moved down
  EXPECT_EQ(set.fd_array[1], 0x10cu);
  EXPECT_TRUE(FD_ISSET(0x10c, &set));
  EXPECT_FALSE(FD_ISSET(0x104, &set));
  // Two sockets are already in the set, so of these 70 the first 62 fit and the last 8 are dropped
  // without an error.
  for (SOCKET s = 0x200; s < 0x200 + 4 * 70; s += 4) FD_SET(s, &set);
  EXPECT_EQ(set.fd_count, 64u);  // a full set takes no more
}

TEST_F(NonBlockingTest, ConnectWouldBlockThenTheSocketIsWritable) {
  SOCKET l = listener(AF_INET, kPort);
  SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  set_nonblocking(c);
  auto to = v4("127.0.0.1", kPort);
  ASSERT_EQ(connect(c, sa(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(c, &writable);
  FD_SET(c, &failed);
  timeval wait{5, 0};
  // The result counts ready sockets over all the sets. c is in two of them, but only its place in
  // the write set counts, hence 1. Windows ignores the first argument.
  ASSERT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
  EXPECT_TRUE(FD_ISSET(c, &writable));
  EXPECT_EQ(failed.fd_count, 0u);
  // A second connect tells a finished connection from one still under way: it fails with
  // WSAEISCONN.
  EXPECT_EQ(connect(c, sa(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
  // Starting at -1 shows that the 0 was really written by getsockopt.
  int error = -1, len = sizeof error;
  ASSERT_EQ(getsockopt(c, SOL_SOCKET, SO_ERROR, (char*)&error, &len), 0);
  EXPECT_EQ(error, 0);
  // The accepted socket inherits the listener's blocking mode: here blocking.
  SOCKET s = accept(l, nullptr, nullptr);
  ASSERT_NE(s, INVALID_SOCKET);
  char buf[8];
  EXPECT_EQ(recv(c, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(send_text(s, "data"));
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(c, &readable);
  // The listener's one caller has already been accepted, so l is not ready and only c counts.
  FD_SET(l, &readable);
  ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  EXPECT_TRUE(FD_ISSET(c, &readable));
  u_long pending = 0;
  // FIONREAD tells how many bytes can be read without taking them: the four of "data".
  ASSERT_EQ(ioctlsocket(c, FIONREAD, &pending), 0);
  EXPECT_EQ(pending, 4u);
  closesocket(s);
  closesocket(c);
  closesocket(l);
}

TEST_F(NonBlockingTest, ARefusedConnectShowsInTheExceptSet) {
  SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  set_nonblocking(c);
  auto to = v4("127.0.0.1", kPort);
  // Nobody listens on this port, yet the first answer is still WSAEWOULDBLOCK. The refusal shows
  // only later, through select and SO_ERROR.
  ASSERT_EQ(connect(c, sa(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(c, &writable);
  FD_SET(c, &failed);
  timeval wait{5, 0};
  ASSERT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
  EXPECT_EQ(writable.fd_count, 0u);
  EXPECT_TRUE(FD_ISSET(c, &failed));
  int error = 0, len = sizeof error;
  ASSERT_EQ(getsockopt(c, SOL_SOCKET, SO_ERROR, (char*)&error, &len), 0);
  EXPECT_EQ(error, WSAECONNREFUSED);
  ASSERT_EQ(getsockopt(c, SOL_SOCKET, SO_ERROR, (char*)&error, &len), 0);
  EXPECT_EQ(error, 0);  // reading it cleared it
  closesocket(c);
}

TEST_F(NonBlockingTest, SelectTimesOutOnTheMachineClock) {
  winplat::SetTimeScale(1000);  // thirty seconds pass in thirty milliseconds
  SOCKET l = listener(AF_INET, kPort);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(l, &readable);
  timeval wait{30, 0};
  DWORD before = GetTickCount();
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 0);
  // The unsigned difference stays right even if the tick count wraps to zero during the wait.
  EXPECT_GE(GetTickCount() - before, 30000u);
  EXPECT_EQ(readable.fd_count, 0u);
  // A listening socket with a caller waiting is readable.
  SOCKET c = connect_when_listening(kPort);
  // The time-out emptied the set, so the listener must be added again; otherwise select would fail
  // with WSAEINVAL.
  FD_SET(l, &readable);
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  closesocket(c);
  closesocket(l);
}

TEST_F(NonBlockingTest, SelectRefusesEmptyAndUnknownSets) {
  // A zero time-out makes select poll, so these calls cannot hang if one of them is wrongly
  // accepted.
  timeval none{0, 0};
  fd_set set;
  FD_ZERO(&set);
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &none), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  FD_SET(0x7ff0, &set);
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &none), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Clears out the unknown handle, so that the negative time-out is the only thing left to refuse.
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval negative{-1, 0};
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &negative), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(s);
}

TEST_F(NonBlockingTest, AcceptWouldBlockWithNobodyWaiting) {
  SOCKET l = listener(AF_INET, kPort);
  // Must come before accept, which would otherwise wait for a caller that does not exist yet.
  set_nonblocking(l);
  EXPECT_EQ(accept(l, nullptr, nullptr), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  SOCKET c = connect_when_listening(kPort);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(l, &readable);
  timeval wait{5, 0};
  // Waiting here makes sure the caller has reached the listener, since accept would otherwise fail
  // with WSAEWOULDBLOCK again.
  ASSERT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  SOCKET s = accept(l, nullptr, nullptr);
  ASSERT_NE(s, INVALID_SOCKET);
  // Accepted from a non-blocking listener: non-blocking too.
  char buf[4];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  closesocket(s);
  closesocket(c);
  closesocket(l);
}

}  // namespace
