// TCP on the simulated machine: a fixed port carried over a host port per machine, connections between
// real processes, IPv4 and IPv6 loopback, and destinations off the machine refused.
#include <signal.h>
#include <winplat/control.h>
#include <winplat/net_control.h>

#include <cstdlib>

#include "testkit/child.h"
#include "winsock_fixture.h"

namespace {

using namespace wstest;

// Serves one connection on the fixed port: answers each message with "<tag>:<message>" until the
// client closes. Exit code 0 when all of it worked.
TESTKIT_CHILD(echo_server) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 10;
  SOCKET l = listener(AF_INET, kPort);
  if (l == INVALID_SOCKET) return 11;
  SOCKET c = accept(l, nullptr, nullptr);
  if (c == INVALID_SOCKET) return 12;
  for (;;) {
    std::string message = receive_text(c);
    if (message.empty()) break;
    if (!send_text(c, args.at(0) + ":" + message)) return 13;
  }
  closesocket(c);
  closesocket(l);
  return WSACleanup() == 0 ? 0 : 14;
}

// Holds a binding of the fixed port until killed.
TESTKIT_CHILD(hold_port) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  if (listener(AF_INET, kPort) == INVALID_SOCKET) return 1;
  if (args.at(0) == "exit") return 0;  // ends without closing: the entry is left behind
  for (;;) Sleep(1000);
}

class TcpTest : public WinsockTest {};

TEST_F(TcpTest, EchoBetweenTwoProcessesOnTheFixedPort) {
  auto server = testkit::start_child("echo_server", {"one"});
  SOCKET c = connect_when_listening(kPort);
  ASSERT_NE(c, INVALID_SOCKET);
  EXPECT_TRUE(send_text(c, "hello"));
  EXPECT_EQ(receive_text(c), "one:hello");
  EXPECT_TRUE(send_text(c, "again"));
  EXPECT_EQ(receive_text(c), "one:again");
  SOCKADDR_IN peer{};
  int len = sizeof peer;
  ASSERT_EQ(getpeername(c, (sockaddr*)&peer, &len), 0);
  EXPECT_EQ(ntohs(peer.sin_port), kPort);
  // The port the program sees is carried by another host port.
  auto maps = winplat::PortMappings();
  bool found = false;
  for (const auto& m : maps)
    if (m.protocol == "tcp" && m.port == kPort) found = m.host_port != kPort && m.pid == server.pid;
  EXPECT_TRUE(found);
  closesocket(c);
  EXPECT_EQ(server.wait(), 0);
}

TEST_F(TcpTest, TwoMachinesUseTheSameFixedPortApart) {
  auto first = root();
  auto second = first.parent_path() / (first.filename().string() + "-second");
  auto a = testkit::start_child("echo_server", {"A"});
  winplat::UseMachine(second);
  auto b = testkit::start_child("echo_server", {"B"});
  SOCKET to_b = connect_when_listening(kPort);
  winplat::UseMachine(first);
  SOCKET to_a = connect_when_listening(kPort);
  ASSERT_NE(to_a, INVALID_SOCKET);
  ASSERT_NE(to_b, INVALID_SOCKET);
  EXPECT_TRUE(send_text(to_a, "x"));
  EXPECT_TRUE(send_text(to_b, "x"));
  EXPECT_EQ(receive_text(to_a), "A:x");
  EXPECT_EQ(receive_text(to_b), "B:x");
  closesocket(to_a);
  closesocket(to_b);
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  std::filesystem::remove_all(second);
}

TEST_F(TcpTest, IPv4AndIPv6Loopback) {
  struct Case {
    int family;
    const char* address;
  } cases[] = {{AF_INET, "127.0.0.1"}, {AF_INET6, "::1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SOCKET l = listener(c.family, kPort);
    ASSERT_NE(l, INVALID_SOCKET);
    SOCKET client = socket(c.family, SOCK_STREAM, IPPROTO_TCP);
    SOCKADDR_STORAGE to{};
    int to_len = c.family == AF_INET ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6);
    ASSERT_EQ(WSAStringToAddressA(const_cast<char*>(c.address), c.family, nullptr, (LPSOCKADDR)&to, &to_len), 0);
    ((SOCKADDR_IN*)&to)->sin_port = htons(kPort);  // same offset in both records
    ASSERT_EQ(connect(client, (sockaddr*)&to, to_len), 0);
    SOCKADDR_STORAGE peer{};
    int peer_len = sizeof peer;
    SOCKET server = accept(l, (sockaddr*)&peer, &peer_len);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_EQ(peer.ss_family, c.family);
    EXPECT_EQ(peer_len, to_len);
    // The accepted side sees the client's simulated port, which is the one the client reports.
    SOCKADDR_STORAGE client_local{};
    int local_len = sizeof client_local;
    ASSERT_EQ(getsockname(client, (sockaddr*)&client_local, &local_len), 0);
    EXPECT_EQ(((SOCKADDR_IN*)&peer)->sin_port, ((SOCKADDR_IN*)&client_local)->sin_port);
    EXPECT_GE(ntohs(((SOCKADDR_IN*)&client_local)->sin_port), 49152);
    SOCKADDR_STORAGE server_local{};
    local_len = sizeof server_local;
    ASSERT_EQ(getsockname(server, (sockaddr*)&server_local, &local_len), 0);
    EXPECT_EQ(ntohs(((SOCKADDR_IN*)&server_local)->sin_port), kPort);
    EXPECT_TRUE(send_text(client, "ping"));
    EXPECT_EQ(receive_text(server), "ping");
    closesocket(client);
    closesocket(server);
    closesocket(l);
  }
}

// A server binds every passive address of the port; a client resolves the computer name and takes the
// first address that connects.
TEST_F(TcpTest, EveryPassiveAddressBindsAndTheComputerNameReachesIt) {
  ADDRINFOA hints{};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOA* passive = nullptr;
  ASSERT_EQ(getaddrinfo(nullptr, "29107", &hints, &passive), 0);
  fd_set listening;
  FD_ZERO(&listening);
  for (auto* ai = passive; ai; ai = ai->ai_next) {
    SOCKET l = socket(ai->ai_family, ai->ai_socktype, ai->ai_protocol);
    ASSERT_EQ(bind(l, ai->ai_addr, static_cast<int>(ai->ai_addrlen)), 0);
    ASSERT_EQ(listen(l, 64), 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(l, FIONBIO, &on), 0);
    FD_SET(l, &listening);
  }
  freeaddrinfo(passive);
  ASSERT_EQ(listening.fd_count, 2u);
  hints.ai_flags = 0;
  ADDRINFOA* found = nullptr;
  ASSERT_EQ(getaddrinfo("ORBELL-PC", "29107", &hints, &found), 0);
  SOCKET c = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  EXPECT_EQ(connect(c, found->ai_addr, static_cast<int>(found->ai_addrlen)), 0);
  EXPECT_EQ(found->ai_family, AF_INET6);
  freeaddrinfo(found);
  fd_set ready = listening;
  timeval wait{5, 0};
  ASSERT_EQ(select(0, &ready, nullptr, nullptr, &wait), 1);
  SOCKADDR_STORAGE peer{};
  int len = sizeof peer;
  SOCKET s = accept(ready.fd_array[0], (sockaddr*)&peer, &len);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(peer.ss_family, AF_INET6);
  EXPECT_EQ(len, 28);
  closesocket(s);
  closesocket(c);
  for (u_int i = 0; i < listening.fd_count; ++i) closesocket(listening.fd_array[i]);
}

TEST_F(TcpTest, DestinationsOffTheMachineAreRefused) {
  struct Case {
    const char* address;
    u_short port;
    int error;
  } cases[] = {
      {"192.168.10.20", kPort, WSAENETUNREACH}, {"8.8.8.8", 53, WSAENETUNREACH},
      {"10.0.0.1", 80, WSAENETUNREACH},         {"127.0.0.1", kPort, WSAECONNREFUSED},  // nobody listens
      {"0.0.0.0", kPort, WSAEADDRNOTAVAIL},     {"127.0.0.1", 0, WSAEADDRNOTAVAIL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    auto to = v4(c.address, c.port);
    EXPECT_EQ(connect(s, sa(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), c.error);
    closesocket(s);
  }
  SOCKET s6 = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  auto to6 = v6("2001:db8::1", 80);
  EXPECT_EQ(connect(s6, sa(to6), sizeof to6), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
  closesocket(s6);
  SOCKET u = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  auto far = v4("192.168.10.20", 9100);
  EXPECT_EQ(sendto(u, "x", 1, 0, sa(far), sizeof far), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
  closesocket(u);
}

TEST_F(TcpTest, ASimulatedDeviceAddressIsReachable) {
  ASSERT_TRUE(winplat::AddNetworkAddress("192.168.10.20"));
  SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  auto at = v4("192.168.10.20", 9100);
  ASSERT_EQ(bind(l, sa(at), sizeof at), 0);
  ASSERT_EQ(listen(l, 4), 0);
  SOCKET c = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(connect(c, sa(at), sizeof at), 0);
  SOCKADDR_IN peer{};
  int len = sizeof peer;
  ASSERT_EQ(getpeername(c, (sockaddr*)&peer, &len), 0);
  EXPECT_EQ(std::memcmp(&peer, &at, sizeof at), 0);
  closesocket(c);
  closesocket(l);
  auto unbound = v4("192.168.10.21", 9100);
  SOCKET other = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_EQ(bind(other, sa(unbound), sizeof unbound), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  closesocket(other);
}

TEST_F(TcpTest, BindFollowsTheWindowsSharingRules) {
  SOCKET first = listener(AF_INET, kPort);
  ASSERT_NE(first, INVALID_SOCKET);
  struct Case {
    const char* address;
    int option;  // 0, SO_REUSEADDR or SO_EXCLUSIVEADDRUSE
    int result;
  } cases[] = {
      {"0.0.0.0", 0, WSAEADDRINUSE},
      {"0.0.0.0", SO_REUSEADDR, 0},
      {"127.0.0.1", 0, 0},  // a specific address beside the wildcard
      {"127.0.0.1", SO_EXCLUSIVEADDRUSE, WSAEADDRINUSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL on = TRUE;
    if (c.option) {
      ASSERT_EQ(setsockopt(s, SOL_SOCKET, c.option, (const char*)&on, sizeof on), 0);
    }
    auto at = v4(c.address, kPort);
    int rc = bind(s, sa(at), sizeof at);
    EXPECT_EQ(rc == 0 ? 0 : WSAGetLastError(), c.result);
    closesocket(s);
  }
  // Another address family has ports of its own.
  SOCKET v6only = listener(AF_INET6, kPort);
  EXPECT_NE(v6only, INVALID_SOCKET);
  closesocket(v6only);
  closesocket(first);
  SOCKET again = listener(AF_INET, kPort);
  EXPECT_NE(again, INVALID_SOCKET);
  closesocket(again);
}

TEST_F(TcpTest, APortHeldByAnotherProcessIsInUseUntilItEnds) {
  auto holder = testkit::start_child("hold_port", {"stay"});
  SOCKET probe = INVALID_SOCKET;
  ASSERT_NE(probe = connect_when_listening(kPort), INVALID_SOCKET);
  closesocket(probe);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  auto at = v4("0.0.0.0", kPort);
  EXPECT_EQ(bind(s, sa(at), sizeof at), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  closesocket(s);
  ::kill(holder.pid, SIGKILL);
  holder.wait();
  // A process that ended without closing leaves nothing behind.
  EXPECT_EQ(testkit::run_child("hold_port", {"exit"}), 0);
  SOCKET l = listener(AF_INET, kPort);
  EXPECT_NE(l, INVALID_SOCKET);
  closesocket(l);
}

TEST_F(TcpTest, RecvGivesZeroAfterThePeerShutsDownSending) {
  SOCKET l = listener(AF_INET, kPort);
  SOCKET c = connect_when_listening(kPort);
  SOCKET s = accept(l, nullptr, nullptr);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_TRUE(send_text(c, "last"));
  ASSERT_EQ(shutdown(c, SD_SEND), 0);
  char buf[16];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 4);
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);
  EXPECT_EQ(send(c, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  // The other direction still works.
  EXPECT_TRUE(send_text(s, "reply"));
  EXPECT_EQ(receive_text(c), "reply");
  ASSERT_EQ(shutdown(c, SD_RECEIVE), 0);
  EXPECT_EQ(recv(c, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  EXPECT_EQ(shutdown(c, 3), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(c);
  closesocket(s);
  closesocket(l);
}

struct Screening {
  int calls = 0;
  SOCKADDR_IN caller{}, callee{};
};

// Refuses the first caller and takes the next, noting what it was shown.
int CALLBACK screen(LPWSABUF caller, LPWSABUF, LPQOS, LPQOS, LPWSABUF callee, LPWSABUF, GROUP*, DWORD_PTR data) {
  auto* s = reinterpret_cast<Screening*>(data);
  std::memcpy(&s->caller, caller->buf, sizeof(SOCKADDR_IN));
  std::memcpy(&s->callee, callee->buf, sizeof(SOCKADDR_IN));
  return s->calls++ == 0 ? CF_REJECT : CF_ACCEPT;
}

TEST_F(TcpTest, WSAAcceptAsksTheConditionFunction) {
  SOCKET l = listener(AF_INET, kPort);
  Screening screening;
  for (int verdict : {CF_REJECT, CF_ACCEPT}) {
    SCOPED_TRACE(verdict);
    SOCKET c = connect_when_listening(kPort);
    SOCKET s = WSAAccept(l, nullptr, nullptr, screen, reinterpret_cast<DWORD_PTR>(&screening));
    SOCKADDR_IN local{};
    int len = sizeof local;
    getsockname(c, (sockaddr*)&local, &len);
    EXPECT_EQ(screening.caller.sin_port, local.sin_port);  // the caller id is the client's address
    EXPECT_EQ(ntohs(screening.callee.sin_port), kPort);    // the callee id is the listener's
    char buf[4];
    if (verdict == CF_REJECT) {
      EXPECT_EQ(s, INVALID_SOCKET);
      EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
      EXPECT_EQ(recv(c, buf, sizeof buf, 0), SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    } else {
      ASSERT_NE(s, INVALID_SOCKET);
      EXPECT_TRUE(send_text(s, "ok"));
      EXPECT_EQ(receive_text(c), "ok");
      closesocket(s);
    }
    closesocket(c);
  }
  closesocket(l);
}

}  // namespace
