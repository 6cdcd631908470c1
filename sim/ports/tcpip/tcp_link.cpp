/*
 * Opens, uses and closes the sockets of both connection classes through the shared helpers Connect
 * and Disconnect. TcpData bounds its waits with select and a budget for each call, and accepts
 * short counts. TcpControl sends a whole frame and then reads until a whole reply is there,
 * relying on the receive time-out set at connect. In both, a socket that fails in use is closed,
 * so a later Open starts with a new connection.
 */
#include "tcpip/tcp_link.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace sim::ports {
namespace {

// A successful call leaves one WSAStartup reference with the socket, which Disconnect gives back;
// each failure after startup gives it back here. A time-out of 0 sets no receive limit, which
// suits TcpData because it calls Ready before recv.
DWORD Connect(const TcpAddress& to, DWORD timeoutMs, uintptr_t* out) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return ERROR_DEVICE_NOT_CONNECTED;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(to.port);
  if (inet_pton(AF_INET, to.address.c_str(), &at.sin_addr) != 1) {
    WSACleanup();
    return ERROR_INVALID_PARAMETER;
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD ms = timeoutMs;
  if (s == INVALID_SOCKET ||
      setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  *out = s;
  return ERROR_SUCCESS;
}

// Resets the value to the "no socket" mark, so a second call, such as the destructor's after
// Close, does nothing and WSACleanup stays paired with WSAStartup.
void Disconnect(uintptr_t* s) {
  if (*s == ~uintptr_t{0}) return;
  closesocket(static_cast<SOCKET>(*s));
  WSACleanup();
  *s = ~uintptr_t{0};
}

// Waits up to ms for the socket to be readable (or writable).
bool Ready(SOCKET s, uint64_t ms, bool write) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 us. With 0 ms select only
  // polls.
  timeval t{static_cast<LONG>(ms / 1000), static_cast<LONG>(ms % 1000 * 1000)};
  return select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &t) > 0;
}

// send may take just part of the bytes, so the loop goes on from where it stopped.
bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    int n = send(s, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DWORD TcpData::Open() {
  if (open()) return ERROR_SUCCESS;
  return Connect(to_, 0, &socket_);
}

void TcpData::Close() { Disconnect(&socket_); }

DWORD TcpData::Send(const uint8_t* data, DWORD size, uint64_t budgetMs, DWORD* sent) {
  *sent = 0;
  if (!open()) return ERROR_DEVICE_NOT_CONNECTED;
  SOCKET s = static_cast<SOCKET>(socket_);
  ULONGLONG start = GetTickCount64();
  while (*sent < size) {
    // The budget covers the whole call, so each wait gets only what earlier rounds have left over.
    uint64_t spent = GetTickCount64() - start;
    if (spent >= budgetMs || !Ready(s, budgetMs - spent, true)) break;
    int n = send(s, reinterpret_cast<const char*>(data + *sent), static_cast<int>(std::min<DWORD>(size - *sent, 65536)), 0);
    if (n <= 0) {
      Close();
      // Bytes already sent are still reported as a success with a short count.
      return *sent ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
    }
    *sent += static_cast<DWORD>(n);
  }
  return *sent || !size ? ERROR_SUCCESS : ERROR_TIMEOUT;
}

DWORD TcpData::Receive(uint8_t* data, DWORD size, uint64_t budgetMs, DWORD* got) {
  *got = 0;
  if (!open()) return ERROR_DEVICE_NOT_CONNECTED;
  SOCKET s = static_cast<SOCKET>(socket_);
  // No data within the budget is not an error: the caller gets success with a count of 0.
  if (!Ready(s, budgetMs, false)) return ERROR_SUCCESS;
  int n = recv(s, reinterpret_cast<char*>(data), static_cast<int>(std::min<DWORD>(size, 65536)), 0);
  if (n <= 0) {
    Close();
    return n == 0 ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;  // the printer closed: no more answers
  }
  *got = static_cast<DWORD>(n);
  return ERROR_SUCCESS;
}

// The magic goes out once for each connection, ahead of any frame; if it can't be sent, the socket
// is closed so that no half-opened channel is used again.
DWORD TcpControl::Open() {
  if (socket_ != ~uintptr_t{0}) return ERROR_SUCCESS;
  if (DWORD e = Connect(to_, kReplyMs, &socket_)) return e;
  std::vector<uint8_t> magic(kControlMagic.begin(), kControlMagic.end());
  if (!SendAll(static_cast<SOCKET>(socket_), magic)) {
    Close();
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  return ERROR_SUCCESS;
}

void TcpControl::Close() { Disconnect(&socket_); }

DWORD TcpControl::Request(uint8_t kind, std::span<const uint8_t> payload, Frame* reply) {
  // Held for the whole exchange, so two callers can't mix their frames or take each other's
  // replies.
  std::lock_guard g(lock_);
  if (DWORD e = Open()) return e;
  SOCKET s = static_cast<SOCKET>(socket_);
  if (!SendAll(s, EncodeFrame(kind, payload))) {
    Close();
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  FrameReader reader;
  char buffer[4096];
  for (;;) {
    FrameReader::Result r = reader.Next(reply);
    if (r == FrameReader::Result::kFrame) return ERROR_SUCCESS;
    // -2 marks an unreadable frame and can't be confused with recv's own error value, -1.
    // Otherwise recv waits up to kReplyMs each time, so a reply arriving in pieces may take longer
    // in total.
    int n = r == FrameReader::Result::kBad ? -2 : recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) {
      // A late or unreadable reply must not be taken for the next request's.
      DWORD e = n == -2 ? ERROR_INVALID_DATA : WSAGetLastError() == WSAETIMEDOUT ? ERROR_SEM_TIMEOUT
                                                                                  : ERROR_DEVICE_NOT_CONNECTED;
      Close();
      return e;
    }
    reader.Push(std::span(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n)));
  }
}

}  // namespace sim::ports
