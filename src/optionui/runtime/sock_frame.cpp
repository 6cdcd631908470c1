// One message per frame over a TCP connection: the 12-byte frame header, then the message. Sockets
// may be non-blocking: a send or receive that would block is tried again after a pause.
#include <span>

#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/le_bytes.h"
#include "optionui/runtime/wire_checks.h"

namespace {

constexpr DWORD kWouldBlockPauseMs = 500;

bool SendAll(SOCKET s, const BYTE* data, DWORD length) {
  DWORD sent = 0;
  while (sent < length) {
    int n = send(s, reinterpret_cast<const char*>(data + sent), static_cast<int>(length - sent), 0);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      Sleep(kWouldBlockPauseMs);
      continue;
    }
    if (n <= 0) return false;
    sent += static_cast<DWORD>(n);
  }
  return true;
}

// False when the peer closes the connection before all bytes are there.
bool ReceiveAll(SOCKET s, BYTE* data, DWORD length) {
  DWORD got = 0;
  while (got < length) {
    int n = recv(s, reinterpret_cast<char*>(data + got), static_cast<int>(length - got), 0);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      Sleep(kWouldBlockPauseMs);
      continue;
    }
    if (n <= 0) return false;
    got += static_cast<DWORD>(n);
  }
  return true;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouSockSend(SOCKET s, POU_SOCK_MSG_HEADER header, LPCVOID message, DWORD length) {
  if (!header || (!message && length) || length > 0x7FFFFFFFu) return FALSE;
  header->magic = OU_SOCK_MAGIC;
  header->headerSize = sizeof(OU_SOCK_MSG_HEADER);
  header->length = length;
  auto* head = reinterpret_cast<const BYTE*>(header);
  auto* body = static_cast<const BYTE*>(message);
  if (body == head + sizeof(OU_SOCK_MSG_HEADER))
    return SendAll(s, head, sizeof(OU_SOCK_MSG_HEADER) + length) ? TRUE : FALSE;
  return SendAll(s, head, sizeof(OU_SOCK_MSG_HEADER)) && SendAll(s, body, length) ? TRUE : FALSE;
}

DLLEXPORT BOOL WINAPI CouSockRecv(SOCKET s, LPVOID buffer, DWORD length, LPDWORD messageLength) {
  uint8_t header[sizeof(OU_SOCK_MSG_HEADER)];
  if (!buffer || !ReceiveAll(s, header, sizeof(header))) return FALSE;
  if (!ou::wire::FrameHeaderValid(header, length)) return FALSE;
  DWORD size = *ou::wire::ReadU32(header, offsetof(OU_SOCK_MSG_HEADER, length));
  if (!ReceiveAll(s, static_cast<BYTE*>(buffer), size)) return FALSE;
  if (messageLength) *messageLength = size;
  return TRUE;
}
