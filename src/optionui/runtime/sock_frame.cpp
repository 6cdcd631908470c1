// One message per frame over a TCP connection: the 12-byte frame header, then the message.
#include <span>

#include "optionui/runtime/le_bytes.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/sock_io.h"
#include "optionui/runtime/wire_checks.h"

using ou::sock::ReceiveAll;
using ou::sock::SendAll;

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
