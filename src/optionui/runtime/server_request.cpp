// A request reaching a server: checked, turned into a message, handed to the delivery thread and, unless
// it was posted, waited for until the application answers, the request's time-out passes or the server
// stops. Runs on a pipe worker of the server's listener.
#include <new>

#include "common/scoped_handles.h"
#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

constexpr DWORD kHeader = sizeof(OU_MSG_HEADER);
constexpr DWORD kReplyHeader = sizeof(OU_SERVER_REGISTER_RESPONSE);

// Only the broker the server registered with relays requests to it: the pipe's own record of the
// connection must name that process. A local process that found the private pipe gets nowhere.
bool FromBroker(const ServerBlock* s, const OU_PIPE_CLINENT_INFO* client) {
  if (!client || client->socketFlag != 0 || s->brokerProcess == 0) return false;
  OU_PIPE_PEER peer;
  CopyMemory(&peer, client->address, sizeof(peer));
  return peer.kind == OU_PIPE_PEER_KIND && peer.processId == s->brokerProcess;
}

OU_PIPE_CLINENT_INFO ClientOf(const OU_MSG_HEADER& h) {
  OU_PIPE_CLINENT_INFO client{};
  DWORD length = h.clientAddressLength < OU_CLIENT_ADDRESS_BYTES ? h.clientAddressLength : OU_CLIENT_ADDRESS_BYTES;
  CopyMemory(client.address, h.clientAddress, length);
  client.addressLength = length;
  if (length == 0 && h.processId != 0) {  // a local sender: the process the broker found on its pipe
    OU_PIPE_PEER peer{0, OU_PIPE_PEER_KIND, h.processId, 0};
    CopyMemory(client.address, &peer, sizeof peer);
  }
  return client;
}

// The message with its own payload copy; one reference for the application, one for this request.
MessageBlock* NewMessage(ServerBlock* s, const OU_MSG_HEADER& h, const BYTE* payload, DWORD length, DWORD room) {
  HeapBlock<> memory = AllocHeapBlock(sizeof(MessageBlock));
  if (!memory) return nullptr;
  HANDLE replyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!replyEvent) return nullptr;
  auto* m = new (memory.release()) MessageBlock{};
  m->info.replyEvent = replyEvent;
  InitializeCriticalSection(&m->lock);
  OU_SERVER_INFO& server = s->info;
  OU_MESSAGE_INFO& info = m->info;
  info.signature = OU_MESSAGE_SIGNATURE;
  info.size = OU_MESSAGE_INFO_SIZE;
  info.endSignature = OU_MESSAGE_END_SIGNATURE;
  info.server = &server;
  info.callbackValue = server.callbackValue;
  CopyMemory(m->payload, payload, length);
  info.payload = m->payload;
  info.payloadLength = length;
  info.requestBuffer = m->payload;
  if (h.postFlag == 0) {
    info.replyRoom = m->reply;
    info.replyRoomSize = room < OU_SERVER_REPLY_ROOM ? room : OU_SERVER_REPLY_ROOM;
  }
  m->client = ClientOf(h);
  info.client = &m->client;
  m->delivery = {&m->info, m->payload, length};
  m->mode = server.callbackMode;
  m->function = server.messageCallback;
  m->window = server.window;
  m->windowMessage = server.windowMessage;
  m->refs = 2;
  HoldServer(s);
  m->owner = s;
  return m;
}

// Starts delivery; the thread holds a reference of its own on the message.
bool Deliver(MessageBlock* m) {
  HoldMessage(m);
  ScopedHandle thread(
      CreateThread(nullptr, 0, m->mode == OU_CALLBACK_MESSAGE ? MessageThread : WindowThread, m, 0, nullptr));
  if (!thread) {
    ReleaseMessage(m);
    return false;
  }
  return true;
}

// The request ends; afterwards a reply goes into the message's own block and no further.
DWORD Conclude(MessageBlock* m, DWORD waitResult, LPBYTE room, DWORD& replyLength) {
  EnterCriticalSection(&m->lock);
  DWORD status = OU_ERR_IO;
  if (m->answered) {
    status = m->status;
    if (status == 0) {
      CopyMemory(room + kReplyHeader, m->reply, m->info.replyLength);
      replyLength = kReplyHeader + m->info.replyLength;
    }
  } else if (waitResult == WAIT_OBJECT_0) {
    status = OU_ERR_SERVER_STOPPING;
  } else if (waitResult == WAIT_TIMEOUT) {
    status = OU_ERR_TIMEOUT;
  }
  m->ended = true;
  LeaveCriticalSection(&m->lock);
  return status;
}

DWORD AwaitAnswer(MessageBlock* m, const OU_MSG_HEADER& h, HANDLE stop, LPBYTE room, DWORD& replyLength) {
  DWORD limit = (h.flags & OU_MSG_FLAG_TIMEOUT) ? h.timeout : INFINITE;
  HANDLE events[2] = {stop, m->info.replyEvent};
  return Conclude(m, WaitForMultipleObjects(2, events, FALSE, limit), room, replyLength);
}

// Under the server's lock: the status of the request, the reply payload behind the header for status 0.
DWORD Serve(ServerBlock* s, const OU_MSG_HEADER& h, const BYTE* payload, DWORD length, HANDLE stop, LPBYTE room,
            DWORD roomSize, DWORD& replyLength) {
  if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return OU_ERR_SERVER_STOPPING;
  DWORD mode = s->info.callbackMode;
  if (mode != OU_CALLBACK_MESSAGE && mode != OU_CALLBACK_WINDOW) return OU_ERR_NO_CALLBACK;
  MessageBlock* m = NewMessage(s, h, payload, length, roomSize - kReplyHeader);
  if (!m) return OU_ERR_CREATE;
  AddMessage(m);
  DWORD status = 0;
  if (!Deliver(m)) {
    WithdrawMessage(m);
    ReleaseMessage(m);
    status = OU_ERR_CREATE;
  } else if (h.postFlag == 0) {
    status = AwaitAnswer(m, h, stop, room, replyLength);
  }
  ReleaseMessage(m);
  return status;
}

}  // namespace
}  // namespace ou::server

DLLEXPORT int WINAPI CouServerRequestProc(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength,
                                          LPBYTE reply, DWORD replyRoom, LPDWORD replyLength, LPVOID server,
                                          HANDLE stopEvent) {
  using namespace ou::server;
  if (!reply || !replyLength || !stopEvent || !server) return 0;
  *replyLength = 0;
  if (!request || requestLength < kHeader || !CouCheckMsgHeader(reinterpret_cast<POU_MSG_HEADER>(request))) {
    CouSetLastError(OU_ERR_BAD_HEADER);
    return 0;
  }
  if (replyRoom < kReplyHeader || requestLength - kHeader > OU_MAX_PAYLOAD) {
    CouSetLastError(OU_ERR_BAD_HEADER);
    return 0;
  }
  OU_MSG_HEADER header;
  CopyMemory(&header, request, kHeader);
  auto* response = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply);
  CouInitMsgResponseHeader(response);
  *replyLength = kReplyHeader;
  ServerBlock* s = BlockOf(static_cast<POU_SERVER_INFO>(server));
  if (!FromBroker(s, client)) {
    response->status = ERROR_ACCESS_DENIED;
    return 1;
  }
  EnterCriticalSection(&s->info.lock);
  DWORD status =
      Serve(s, header, request + kHeader, requestLength - kHeader, stopEvent, reply, replyRoom, *replyLength);
  LeaveCriticalSection(&s->info.lock);
  response->status = status;
  return 1;
}
