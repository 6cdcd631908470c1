// A TCP connection to the broker of another machine: the first address of the host that accepts.
#include <cstdlib>

#include "optionui/runtime/ou_sock.h"

namespace {

constexpr DWORD kMaxPort = 65535;

SOCKET FirstConnected(const ADDRINFOA* list) {
  for (const ADDRINFOA* a = list; a; a = a->ai_next) {
    SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s == INVALID_SOCKET) return INVALID_SOCKET;
    if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) return s;
    closesocket(s);
  }
  return INVALID_SOCKET;
}

}  // namespace

DLLEXPORT SOCKET WINAPI CouSockConnectToServer(LPCWSTR hostName, DWORD port) {
  LPSTR host = hostName ? CouW2A(hostName) : nullptr;
  WSADATA data;
  WSAStartup(MAKEWORD(2, 0), &data);
  SOCKET result = INVALID_SOCKET;
  if (host && port != 0 && port <= kMaxPort) {
    CHAR service[16];
    wsprintfA(service, "%d", static_cast<int>(port));
    ADDRINFOA hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    PADDRINFOA list = nullptr;
    if (getaddrinfo(host, service, &hints, &list) == 0) {
      result = FirstConnected(list);
      freeaddrinfo(list);
    }
  }
  std::free(host);
  return result;
}
