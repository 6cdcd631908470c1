// Sockets on a fresh machine: Windows Sockets started for each test, and small helpers that keep the
// tests about behaviour rather than set-up.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "testkit/machine_test.h"

namespace wstest {

constexpr u_short kPort = 29107;

inline SOCKADDR_IN v4(const char* address, u_short port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

inline SOCKADDR_IN6 v6(const char* address, u_short port) {
  SOCKADDR_IN6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(port);
  inet_pton(AF_INET6, address, &a.sin6_addr);
  return a;
}

template <class A>
const sockaddr* sa(const A& a) {
  return reinterpret_cast<const sockaddr*>(&a);
}

// A listening TCP socket of the family on the wildcard address and `port`; INVALID_SOCKET on failure.
inline SOCKET listener(int family, u_short port) {
  SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  int rc = family == AF_INET ? bind(s, sa(v4("0.0.0.0", port)), sizeof(SOCKADDR_IN))
                             : bind(s, sa(v6("::", port)), sizeof(SOCKADDR_IN6));
  if (rc != 0 || listen(s, SOMAXCONN) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Connects to 127.0.0.1:port, trying again while nobody listens yet (another process may still be
// starting); INVALID_SOCKET when it never comes up.
inline SOCKET connect_when_listening(u_short port, int tries = 2000) {
  for (int i = 0; i < tries; ++i) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    auto to = v4("127.0.0.1", port);
    if (connect(s, sa(to), sizeof to) == 0) return s;
    int err = WSAGetLastError();
    closesocket(s);
    if (err != WSAECONNREFUSED) return INVALID_SOCKET;
    Sleep(5);
  }
  return INVALID_SOCKET;
}

inline std::string receive_text(SOCKET s) {
  char buf[256];
  int n = recv(s, buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

inline bool send_text(SOCKET s, const std::string& text) {
  return send(s, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
}

class WinsockTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    WSACleanup();
    MachineTest::TearDown();
  }
};

}  // namespace wstest
