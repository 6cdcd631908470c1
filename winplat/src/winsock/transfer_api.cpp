// send, recv, sendto, recvfrom, WSASend and WSARecv.
#include <winsock2.h>

#include <vector>

#include "base/api_edge.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/transfer.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

bool bad_buffer(const void* buf, int len) { return len < 0 || (!buf && len > 0); }

std::vector<ws::host::Buffer> buffers_of(LPWSABUF buffers, DWORD count) {
  std::vector<ws::host::Buffer> out;
  for (DWORD i = 0; i < count; ++i) out.push_back(ws::host::Buffer{buffers[i].buf, buffers[i].len});
  return out;
}

// An overlapped request completes at once: its result is in the OVERLAPPED and its event is set.
void complete_overlapped(LPWSAOVERLAPPED overlapped, size_t bytes) {
  if (!overlapped) return;
  overlapped->Internal = 0;
  overlapped->InternalHigh = bytes;
  if (overlapped->hEvent) SetEvent(overlapped->hEvent);
}

int send_one(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  if (bad_buffer(buf, len)) return ws::fail(WSAEFAULT);
  std::optional<ws::Endpoint> destination;
  if (to && !sock->stream()) {
    int error = 0;
    if (!(destination = ws::read_sockaddr(to, tolen, sock->family, error))) return ws::fail(error);
  }
  ws::host::Buffer b{const_cast<char*>(buf), static_cast<size_t>(len)};
  size_t sent = 0;
  if (int err = ws::send_data(*sock, {&b, 1}, flags, destination ? &*destination : nullptr, sent)) return ws::fail(err);
  return static_cast<int>(sent);
}

int receive_one(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  auto sock = ws::entry_socket(s);
  if (!sock) return SOCKET_ERROR;
  if (bad_buffer(buf, len)) return ws::fail(WSAEFAULT);
  bool want_from = from && !sock->stream();
  if (want_from && (!fromlen || *fromlen < ws::record_size(sock->family))) return ws::fail(WSAEFAULT);
  ws::host::Buffer b{buf, static_cast<size_t>(len)};
  size_t received = 0;
  ws::Endpoint sender;
  int err = ws::receive_data(*sock, {&b, 1}, flags, &sender, received);
  if (want_from && (err == 0 || err == WSAEMSGSIZE)) ws::write_sockaddr(sender, from, fromlen);
  if (err) return ws::fail(err);
  return static_cast<int>(received);
}

}  // namespace

WINBASEAPI int WINAPI send(SOCKET s, const char* buf, int len, int flags) {
  return winplat::edge::call("send", SOCKET_ERROR, [&]() -> int {
  try {
    return send_one(s, buf, len, flags, nullptr, 0);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  return winplat::edge::call("sendto", SOCKET_ERROR, [&]() -> int {
  try {
    return send_one(s, buf, len, flags, to, tolen);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI recv(SOCKET s, char* buf, int len, int flags) {
  return winplat::edge::call("recv", SOCKET_ERROR, [&]() -> int {
  try {
    return receive_one(s, buf, len, flags, nullptr, nullptr);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  return winplat::edge::call("recvfrom", SOCKET_ERROR, [&]() -> int {
  try {
    return receive_one(s, buf, len, flags, from, fromlen);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                              DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
                              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  return winplat::edge::call("WSASend", SOCKET_ERROR, [&]() -> int {
  try {
    auto sock = ws::entry_socket(s);
    if (!sock) return SOCKET_ERROR;
    if (lpCompletionRoutine) return ws::fail(WSAEOPNOTSUPP);
    if (!lpBuffers && dwBufferCount) return ws::fail(WSAEFAULT);
    size_t sent = 0;
    auto buffers = buffers_of(lpBuffers, dwBufferCount);
    if (int err = ws::send_data(*sock, buffers, static_cast<int>(dwFlags), nullptr, sent)) return ws::fail(err);
    if (lpNumberOfBytesSent) *lpNumberOfBytesSent = static_cast<DWORD>(sent);
    complete_overlapped(lpOverlapped, sent);
    return 0;
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                              LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
                              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  return winplat::edge::call("WSARecv", SOCKET_ERROR, [&]() -> int {
  try {
    auto sock = ws::entry_socket(s);
    if (!sock) return SOCKET_ERROR;
    if (lpCompletionRoutine) return ws::fail(WSAEOPNOTSUPP);
    if (!lpFlags || (!lpBuffers && dwBufferCount)) return ws::fail(WSAEFAULT);
    size_t received = 0;
    auto buffers = buffers_of(lpBuffers, dwBufferCount);
    int err = ws::receive_data(*sock, buffers, static_cast<int>(*lpFlags), nullptr, received);
    if (lpNumberOfBytesRecvd) *lpNumberOfBytesRecvd = static_cast<DWORD>(received);
    if (err) return ws::fail(err);
    *lpFlags = 0;
    complete_overlapped(lpOverlapped, received);
    return 0;
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}
