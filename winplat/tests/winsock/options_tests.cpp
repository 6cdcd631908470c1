// Socket options in their Windows forms, receive time-outs, and datagrams.
#include <winplat/clock_control.h>

#include "winsock_fixture.h"

namespace {

using namespace wstest;

// Sets socket options and reads them back, then checks what some of them do to traffic. Four-byte
// options are read through get_dword, while SO_LINGER needs its own record. The later tests show a
// receive time-out ending a recv, and datagrams being cut short, answered, lost or refused. Order
// matters within a test: options set earlier decide which later ones are accepted, and a datagram
// socket can receive only after it has been bound, by bind or by its first send.
class OptionsTest : public WinsockTest {};

// The filler value makes a call that wrote nothing stand out. The length check holds switches such
// as SO_KEEPALIVE to the full four bytes too. EXPECT is used because ASSERT cannot be used in a
// function that returns a value.
DWORD get_dword(SOCKET s, int level, int name) {
  DWORD v = 0xdeadbeef;
  int len = sizeof v;
  EXPECT_EQ(getsockopt(s, level, name, (char*)&v, &len), 0);
  EXPECT_EQ(len, 4);
  return v;
}

TEST_F(OptionsTest, OptionsKeepTheirWindowsValues) {
  static_assert(SOL_SOCKET == 0xffff && SO_REUSEADDR == 4 && SO_KEEPALIVE == 8 && SO_BROADCAST == 0x20 &&
                SO_LINGER == 0x80 && SO_SNDBUF == 0x1001 && SO_RCVBUF == 0x1002 && SO_SNDTIMEO == 0x1005 &&
                SO_RCVTIMEO == 0x1006 && SO_ERROR == 0x1007 && SO_EXCLUSIVEADDRUSE == ~4 && TCP_NODELAY == 1 &&
                IPV6_V6ONLY == 27 && IPPROTO_IPV6 == 41);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Switches, sizes and time-outs all travel as four bytes. Time-outs are in milliseconds, not in
  // a timeval, so 2500 is two and a half seconds. Each value must read back exactly as it was set.
  struct Case {
    int level, name;
    DWORD value;
  } cases[] = {
      {SOL_SOCKET, SO_REUSEADDR, TRUE}, {SOL_SOCKET, SO_KEEPALIVE, TRUE}, {SOL_SOCKET, SO_RCVTIMEO, 2500},
      {SOL_SOCKET, SO_SNDTIMEO, 700},   {SOL_SOCKET, SO_RCVBUF, 32768},   {IPPROTO_TCP, TCP_NODELAY, TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(setsockopt(s, c.level, c.name, (const char*)&c.value, sizeof c.value), 0);
    EXPECT_EQ(get_dword(s, c.level, c.name), c.value);
  }
  EXPECT_EQ(get_dword(s, SOL_SOCKET, SO_TYPE), static_cast<DWORD>(SOCK_STREAM));
  // Two 16-bit fields, on and five seconds, so this cannot go through get_dword's plain number.
  LINGER l{1, 5};
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, (const char*)&l, sizeof l), 0);
  LINGER back{};
  int len = sizeof back;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, (char*)&back, &len), 0);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 5);
  // SO_REUSEADDR is still on from the table above, which is what makes the next call fail. The
  // rows in bad pass this same value.
  BOOL on = TRUE;
  // SO_EXCLUSIVEADDRUSE and SO_REUSEADDR exclude each other.
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char*)&on, sizeof on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // Each row has one thing wrong: an unknown name, a length of 2 where 4 are needed, an unknown
  // level, or an option for another kind of socket.
  struct Bad {
    int level, name, len, error;
  } bad[] = {
      {SOL_SOCKET, 0x7777, 4, WSAENOPROTOOPT},
      {SOL_SOCKET, SO_KEEPALIVE, 2, WSAEFAULT},
      {0x1234, SO_KEEPALIVE, 4, WSAEINVAL},
      {SOL_SOCKET, SO_BROADCAST, 4, WSAENOPROTOOPT},  // not for a stream socket
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(setsockopt(s, b.level, b.name, (const char*)&on, b.len), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), b.error);
  }
  DWORD v;
  // Reading has the same rule as writing: two bytes cannot take a four-byte value.
  len = 2;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (char*)&v, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(s);
  SOCKET s6 = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(get_dword(s6, IPPROTO_IPV6, IPV6_V6ONLY), 1u);  // Windows' default
  closesocket(s6);
}

TEST_F(OptionsTest, AReceiveTimeOutGivesTimedOut) {
  winplat::SetTimeScale(1000);
  SOCKET l = listener(AF_INET, kPort);
  SOCKET c = connect_when_listening(kPort);
  SOCKET s = accept(l, nullptr, nullptr);
  // Twenty seconds on the machine clock pass in about twenty milliseconds. The caller stays
  // connected and silent until recv returns, because closing it earlier would end the wait with 0
  // instead of a time-out.
  DWORD ms = 20000;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, (const char*)&ms, sizeof ms), 0);
  char buf[4];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  closesocket(s);
  closesocket(c);
  closesocket(l);
}

TEST_F(OptionsTest, DatagramsCarryTheirSimulatedSender) {
  SOCKET server = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  auto at = v4("0.0.0.0", 9200);
  ASSERT_EQ(bind(server, sa(at), sizeof at), 0);
  SOCKET client = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  char buf[8];
  // An unbound datagram socket cannot receive yet.
  EXPECT_EQ(recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  auto to = v4("127.0.0.1", 9200);
  // Sending also binds the client to a port of its own, which is why it can receive further down.
  ASSERT_EQ(sendto(client, "0123456789", 10, 0, sa(to), sizeof to), 10);
  SOCKADDR_IN from{};
  int from_len = sizeof from;
  // Too small a buffer: the first bytes, then WSAEMSGSIZE and the rest is gone.
  EXPECT_EQ(recvfrom(server, buf, 4, 0, (sockaddr*)&from, &from_len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // The client never chose a port, so it is asked for here and compared with the sender the server
  // saw.
  SOCKADDR_IN client_local{};
  int len = sizeof client_local;
  ASSERT_EQ(getsockname(client, (sockaddr*)&client_local, &len), 0);
  EXPECT_EQ(from.sin_port, client_local.sin_port);
  // The answer goes back to the simulated sender.
  ASSERT_EQ(sendto(server, "back", 4, 0, sa(from), sizeof from), 4);
  EXPECT_EQ(recv(client, buf, sizeof buf, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "back");
  // Nobody receives at this port: the datagram is sent and lost.
  auto nowhere = v4("127.0.0.1", 9201);
  EXPECT_EQ(sendto(client, "x", 1, 0, sa(nowhere), sizeof nowhere), 1);
  auto all = v4("255.255.255.255", 9200);
  EXPECT_EQ(sendto(client, "b", 1, 0, sa(all), sizeof all), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);  // broadcast needs SO_BROADCAST
  BOOL on = TRUE;
  ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_BROADCAST, (const char*)&on, sizeof on), 0);
  EXPECT_EQ(sendto(client, "b", 1, 0, sa(all), sizeof all), 1);
  EXPECT_EQ(recv(server, buf, sizeof buf, 0), 1);
  closesocket(client);
  closesocket(server);
}

}  // namespace
