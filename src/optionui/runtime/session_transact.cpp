// One exchange of a session: the request header and payload out, the reply header and payload back.
// A reply longer than the client allowed is cut there and the rest of it read away, so the next
// exchange on the connection reads its own reply.
#include <span>

#include "optionui/runtime/le_bytes.h"
#include "optionui/runtime/message_io.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/session_internal.h"
#include "optionui/runtime/sock_io.h"
#include "optionui/runtime/wire_checks.h"

namespace ou::session {
namespace {

constexpr DWORD kHeader = sizeof(OU_MSG_HEADER);
constexpr DWORD kReplyHeader = sizeof(OU_SERVER_REGISTER_RESPONSE);
constexpr DWORD kFrame = sizeof(OU_SOCK_MSG_HEADER);
// The most a broker relays (a reply header and a server's whole reply room); a frame announcing more
// is not a reply and is not read away.
constexpr DWORD kLongestFrame = OU_MAX_REQUEST;

void FillHeader(POU_SESSION_INFO s, const BYTE* request, DWORD length, DWORD capacity, bool post) {
  POU_MSG_HEADER h = s->header;
  CouInitMsgHeader(h);
  h->command = OU_MSG_CMD_MESSAGE;
  h->processId = GetCurrentProcessId();
  h->postFlag = post ? 1 : 0;
  h->flags = s->flags;
  h->timeout = s->timeout;
  lstrcpynW(h->serverName, s->serverName, OU_SERVER_NAME_CHARS);
  lstrcpynW(h->userName, s->userName, OU_USER_NAME_CHARS);
  h->replyCapacity = post ? 0 : capacity;
  CopyMemory(reinterpret_cast<LPBYTE>(h) + kHeader, request, length);
}

bool PipeWrite(POU_SESSION_INFO s, DWORD total) {
  // A session whose earlier reconnection failed has no pipe: it tries once more.
  if (s->pipe == INVALID_HANDLE_VALUE && !Connect(s)) return false;
  for (int attempt = 0;; ++attempt) {
    if (CouSendData(s->pipe, s->header, total)) return true;
    DWORD error = GetLastError();
    bool broken = error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
    if (!broken || attempt == io::kMaxRewrites || !Connect(s)) return false;
  }
}

bool SocketRead(POU_SESSION_INFO s, DWORD allowed, DWORD& got) {
  BYTE frame[kFrame];
  if (!sock::ReceiveAll(s->socket, frame, kFrame) || !wire::FrameHeaderValid(frame, kLongestFrame)) return false;
  DWORD length = *wire::ReadU32(frame, offsetof(OU_SOCK_MSG_HEADER, length));
  got = length < allowed ? length : allowed;
  auto* into = reinterpret_cast<LPBYTE>(s->header);
  return sock::ReceiveAll(s->socket, into, got) && sock::ReceiveAll(s->socket, nullptr, length - got);
}

bool PipeRead(POU_SESSION_INFO s, DWORD allowed, DWORD& got) {
  DWORD whole = 0;
  if (io::ReadCut(s->pipe, reinterpret_cast<LPBYTE>(s->header), allowed, got, whole)) return true;
  CouSetLastError(OU_ERR_READ);
  return false;
}

}  // namespace

bool Transact(POU_SESSION_INFO s, const BYTE* request, DWORD length, LPBYTE reply, DWORD capacity, LPDWORD replyLength,
              bool post) {
  FillHeader(s, request, length, capacity, post);
  DWORD total = kHeader + length;
  DWORD allowed = kReplyHeader + (post ? 0 : capacity);
  DWORD got = 0;
  if (s->socketMode) {
    auto* frame = reinterpret_cast<POU_SOCK_MSG_HEADER>(s->messageBuffer);
    if (s->socket == INVALID_SOCKET || !CouSockSend(s->socket, frame, s->header, total)) return false;
    if (!SocketRead(s, allowed, got)) return false;
  } else {
    if (!PipeWrite(s, total) || !PipeRead(s, allowed, got)) return false;
  }
  auto* answer = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(s->header);
  if (!wire::ReplyHeaderIntact({reinterpret_cast<const uint8_t*>(answer), got})) {
    CouSetLastError(OU_ERR_BAD_HEADER);
    return false;
  }
  if (answer->status != 0) {
    CouSetLastError(answer->status);
    return false;
  }
  if (post) return true;
  *replyLength = got - kReplyHeader;
  CopyMemory(reply, reinterpret_cast<LPBYTE>(answer) + kReplyHeader, *replyLength);
  return true;
}

}  // namespace ou::session
