// The broker's answer to one request from a synthetic client record: a pipe client of this process, of
// a process that is gone, with a broken record, or a TCP peer with the input's address. The first
// input bytes choose the client and whether the header's magic words are made valid; the rest is the
// request. One registered server listens in this process and answers as the request's payload asks,
// well-formed or not, so relayed replies are checked too. Whatever comes, the broker answers with a
// whole reply header (or a relayed reply) inside the room.
#include <cstring>
#include <string>
#include <vector>

#include "broker_requests.h"
#include "fuzz_machine.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/ou_records.h"
#include "optionui/runtime/wire_checks.h"

namespace {

using fuzzmachine::Require;

constexpr DWORD kRoom = OU_MAX_REQUEST;
constexpr DWORD kReplyHeader = sizeof(OU_SERVER_REGISTER_RESPONSE);
constexpr DWORD kGoneProcess = 0x7FFFFF01;
constexpr WCHAR kServer[] = u"fuzz.echo";
HANDLE stopEvent = nullptr;

OU_PIPE_CLINENT_INFO PipeClient(DWORD processId, WORD kind) {
  OU_PIPE_CLINENT_INFO client{};
  OU_PIPE_PEER peer{};
  peer.kind = kind;
  peer.processId = processId;
  std::memcpy(client.address, &peer, sizeof(peer));
  return client;
}

// The registered server: its answer's shape comes from the payload's first byte.
int WINAPI ServerAnswer(POU_PIPE_CLINENT_INFO, LPBYTE request, DWORD length, LPBYTE reply, DWORD room,
                        LPDWORD replyLength, LPVOID, HANDLE) {
  if (length < sizeof(OU_MSG_HEADER) || room < kReplyHeader) return 0;
  const BYTE* payload = request + sizeof(OU_MSG_HEADER);
  DWORD payloadLength = length - sizeof(OU_MSG_HEADER);
  BYTE shape = payloadLength ? payload[0] : 0;
  if (shape % 7 == 1) return 0;  // the connection ends
  auto* r = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply);
  std::memset(reply, 0, kReplyHeader);
  CouInitMsgResponseHeader(r);
  if (shape % 7 == 2) r->magic ^= 1;
  if (shape % 7 == 3) r->endMagic ^= 1;
  DWORD body = shape % 7 == 4 ? room - kReplyHeader : payloadLength;
  if (body > room - kReplyHeader) body = room - kReplyHeader;
  std::memset(reply + kReplyHeader, 'r', body);
  *replyLength = shape % 7 == 5 ? kReplyHeader / 2 : kReplyHeader + body;
  return 1;
}

DWORD WINAPI ServeEcho(LPVOID listener) {
  return CouPipeListenerWaitProc(static_cast<POU_PIPE_LISTENER_INFO>(listener));
}

std::vector<BYTE> Header(DWORD command, const WCHAR* name) {
  std::vector<BYTE> bytes(sizeof(OU_MSG_HEADER));
  OU_MSG_HEADER h;
  CouInitMsgHeader(&h);
  h.command = command;
  lstrcpynW(h.serverName, name, OU_SERVER_NAME_CHARS);
  std::memcpy(bytes.data(), &h, sizeof(h));
  return bytes;
}

void RegisterEcho() {
  OU_PIPE_CLINENT_INFO self = PipeClient(GetCurrentProcessId(), OU_PIPE_PEER_KIND);
  std::vector<BYTE> request = Header(OU_MSG_CMD_REGISTER, kServer);
  std::vector<BYTE> reply(kRoom);
  DWORD length = 0;
  Require(broker::AnswerRequest(&self, request.data(), static_cast<DWORD>(request.size()), reply.data(), kRoom,
                                &length, nullptr, stopEvent) != 0);
  auto* r = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply.data());
  Require(r->status == 0);
  std::u16string path = u"\\\\.\\pipe\\" + std::u16string(reinterpret_cast<const char16_t*>(r->name));
  POU_PIPE_LISTENER_INFO listener =
      CouPipeListenerInit(path.c_str(), 4920, 2, 8, 10000, stopEvent, ServerAnswer, nullptr);
  Require(listener != nullptr);
  Require(CreateThread(nullptr, 0, ServeEcho, listener, 0, nullptr) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmachine::Use("orbell-fuzz-broker");
  Require(CouInitLibrary());
  stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  RegisterEcho();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size - 2 > kRoom) return 0;
  BYTE who = data[0], shape = data[1];
  std::vector<BYTE> request(data + 2, data + size);
  // A header with valid magic words (and, as the input asks, the listening server's name and a
  // command) lets the input reach the commands; the rest of the header stays the input's.
  if (shape & 1) {
    if (request.size() < sizeof(OU_MSG_HEADER)) request.resize(sizeof(OU_MSG_HEADER) + (shape >> 5), 0);
    OU_MSG_HEADER h;
    std::memcpy(&h, request.data(), sizeof(h));
    h.magic = OU_MSG_MAGIC;
    h.size = sizeof(OU_MSG_HEADER);
    h.endMagic = OU_MSG_END_MAGIC;
    if (shape & 2) lstrcpynW(h.serverName, kServer, OU_SERVER_NAME_CHARS);
    if (shape & 4) h.command = (shape >> 3) & 3;
    // Registering or unregistering the listening server would take it from the inputs that follow.
    if (h.command == OU_MSG_CMD_REGISTER || h.command == OU_MSG_CMD_UNREGISTER) h.serverName[0] = u'x';
    std::memcpy(request.data(), &h, sizeof(h));
  }
  OU_PIPE_CLINENT_INFO client{};
  switch (who % 4) {
    case 0:
      client = PipeClient(GetCurrentProcessId(), OU_PIPE_PEER_KIND);
      break;
    case 1:
      client = PipeClient(kGoneProcess, OU_PIPE_PEER_KIND);
      break;
    case 2:
      client = PipeClient(GetCurrentProcessId(), who);
      break;
    default:
      client.socketFlag = 1;
      client.addressLength = who;
      std::memcpy(client.address, data, std::min<size_t>(size, sizeof(client.address)));
      break;
  }
  std::vector<BYTE> reply(kRoom);
  DWORD length = 0xFFFFFFFF;
  int answered = broker::AnswerRequest(&client, request.data(), static_cast<DWORD>(request.size()), reply.data(), kRoom,
                                       &length, nullptr, stopEvent);
  Require(answered == 1);
  Require(length >= kReplyHeader && length <= kRoom);
  Require(ou::wire::ReplyHeaderIntact(std::span<const uint8_t>(reply.data(), kReplyHeader)));
  // Registered by the input itself: given back, so the table does not grow from run to run.
  auto* r = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply.data());
  if (request.size() >= sizeof(OU_MSG_HEADER) && r->status == 0) {
    OU_MSG_HEADER h;
    std::memcpy(&h, request.data(), sizeof(h));
    if (h.command == OU_MSG_CMD_REGISTER) {
      std::vector<BYTE> undo(request.begin(), request.begin() + sizeof(OU_MSG_HEADER));
      reinterpret_cast<POU_MSG_HEADER>(undo.data())->command = OU_MSG_CMD_UNREGISTER;
      broker::AnswerRequest(&client, undo.data(), static_cast<DWORD>(undo.size()), reply.data(), kRoom, &length,
                            nullptr, stopEvent);
    }
  }
  return 0;
}
