// The thread that answers one request of a socket slot. It touches only its slot's buffers and reply
// length; the wait loop does not look at the slot until the thread has ended.
#include <span>

#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/sock_slots.h"
#include "optionui/runtime/wire_checks.h"

namespace {

constexpr DWORD kFrame = sizeof(OU_SOCK_MSG_HEADER);

OU_PIPE_CLINENT_INFO ClientOf(const OU_SOCK_SLOT& slot) {
  OU_PIPE_CLINENT_INFO client{};
  client.socketFlag = 1;
  DWORD length = slot.peerAddressLength <= sizeof(client.address) ? slot.peerAddressLength : sizeof(client.address);
  CopyMemory(client.address, &slot.peerAddress, length);
  client.addressLength = length;
  return client;
}

}  // namespace

// Exit code 1 when a reply is ready in the slot; 0 when the callback refused or answered more than the
// room holds, which ends the connection.
DWORD WINAPI CouSockRequestThread(LPVOID param) {
  auto* slot = static_cast<POU_SOCK_SLOT>(param);
  POU_SOCK_LISTENER l = slot->owner;
  CouSetLastError(0);
  std::span<uint8_t> reply(slot->replyBuffer, kFrame + l->maxPayload);
  ou::wire::WriteFrameHeader(reply, 0);
  OU_PIPE_CLINENT_INFO client = ClientOf(*slot);
  DWORD replyLength = 0;
  int answered = l->callback(&client, slot->receiveBuffer + kFrame, slot->payloadLength, slot->replyBuffer + kFrame,
                             l->maxPayload, &replyLength, l->callbackValue, l->stopEvent);
  DWORD result = 0;
  if (answered && replyLength <= l->maxPayload) {
    ou::wire::WriteFrameHeader(reply, replyLength);
    slot->replyLength = replyLength;
    result = 1;
  } else if (!answered && RtouGetLastError() == 0) {
    CouSetLastError(OU_ERR_UNKNOWN);
  }
  CouFreeTlsThread();
  return result;
}
