#include "broker_requests.h"

#include <cstring>
#include <span>
#include <string>

#include "broker_status.h"
#include "manager.h"
#include "peer_account.h"
#include "optionui/runtime/wire_checks.h"
#include "registrations.h"
#include "relay.h"

namespace broker {
namespace {

constexpr DWORD kReplyHeader = sizeof(OU_SERVER_REGISTER_RESPONSE);

// The name inside its field; nullopt when it fills the field without an end or is empty.
std::optional<std::u16string> FieldText(const WCHAR* field, size_t chars) {
  size_t n = 0;
  while (n < chars && field[n]) ++n;
  if (n == 0 || n == chars) return std::nullopt;
  return std::u16string(field, n);
}

std::u16string UserText(const OU_MSG_HEADER& h) {
  auto text = FieldText(h.userName, OU_USER_NAME_CHARS);
  return text ? *text : std::u16string();
}

// Nobody but the listener knows where a request came from: the TCP peer, or the pipe client's process
// and session (the listener fills the pipe client record from the pipe itself).
std::optional<Requester> Identify(const OU_PIPE_CLINENT_INFO& client) {
  if (client.socketFlag == 1) return Requester{true, 0, 0, {}};
  OU_PIPE_PEER peer;
  std::memcpy(&peer, client.address, sizeof(peer));
  if (peer.kind != OU_PIPE_PEER_KIND || peer.processId == 0) return std::nullopt;
  std::u16string account = ProcessAccount(peer.processId);
  if (account.empty()) return std::nullopt;
  return Requester{false, peer.processId, peer.sessionId, account};
}

DWORD Register(const OU_MSG_HEADER& h, const Requester& who, OU_SERVER_REGISTER_RESPONSE& r) {
  auto name = FieldText(h.serverName, OU_SERVER_NAME_CHARS);
  if (!name) return kStatusBadName;
  std::u16string pipe;
  DWORD status = RegisterServer(*name, who, pipe);
  if (status == 0) std::memcpy(r.name, pipe.c_str(), (pipe.size() + 1) * sizeof(WCHAR));
  return status;
}

DWORD Unregister(const OU_MSG_HEADER& h, const Requester& who) {
  auto name = FieldText(h.serverName, OU_SERVER_NAME_CHARS);
  return name ? UnregisterServer(*name, who) : kStatusBadName;
}

DWORD ServerProcedure(DWORD code) {
  if (code == kProcPing) return kBrokerVersion;
  if (code == kProcServerCount) return LiveServerCount();
  return kStatusUnknownCommand;
}

// The origin fields are the broker's to write: the TCP peer's address, or none and the pipe client's
// real process id, so no local client can pass itself off as a remote or another process.
void StampOrigin(POU_MSG_HEADER h, const OU_PIPE_CLINENT_INFO& client, const Requester& who) {
  std::memset(h->clientAddress, 0, sizeof(h->clientAddress));
  h->clientAddressLength = 0;
  h->processId = who.processId;
  if (!who.remote) return;
  DWORD length = client.addressLength <= OU_CLIENT_ADDRESS_BYTES ? client.addressLength : OU_CLIENT_ADDRESS_BYTES;
  std::memcpy(h->clientAddress, client.address, length);
  h->clientAddressLength = length;
}

// A status monitor's command server ("<driver> UI:<time>") shows dialogs in its user's session.
bool IsStatusMonitor(const std::u16string& name) { return name.find(u" UI:") != std::u16string::npos; }

// A session manager starts programs in its user's session, and a status monitor shows dialogs there:
// only the spooler's account (the language monitor) and that user may ask them, and nobody from
// another machine.
bool MayReachServer(const Registration& server, const Requester& who) {
  if (lstrcmpiW(server.name.c_str(), kManagerName) != 0 && !IsStatusMonitor(server.name)) return true;
  if (who.remote) return false;
  return who.account == kSystemAccount || who.account == server.account;
}

DWORD Forward(LPBYTE request, DWORD length, const OU_PIPE_CLINENT_INFO& client, const Requester& who,
              std::span<BYTE> reply, DWORD& replyLength, HANDLE stop) {
  auto* h = reinterpret_cast<POU_MSG_HEADER>(request);
  auto name = FieldText(h->serverName, OU_SERVER_NAME_CHARS);
  if (!name) return kStatusNoServer;
  auto server = FindServer(*name, who, UserText(*h));
  if (!server) return kStatusNoServer;
  if (!MayReachServer(*server, who)) return kStatusDenied;
  StampOrigin(h, client, who);
  return RelayToServer(*server, std::span<const BYTE>(request, length), reply, replyLength, stop);
}

DWORD Dispatch(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD length, std::span<BYTE> reply,
               DWORD& replyLength, HANDLE stop) {
  if (ou::wire::RequestFault(std::span<const uint8_t>(request, length)) != 0) return kStatusBadRequest;
  OU_MSG_HEADER h;
  std::memcpy(&h, request, sizeof(h));
  auto who = Identify(*client);
  if (!who) return kStatusNoIdentity;
  if (who->remote && h.command != OU_MSG_CMD_MESSAGE) return kStatusDenied;
  auto& r = *reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply.data());
  switch (h.command) {
    case OU_MSG_CMD_MESSAGE:
      return Forward(request, length, *client, *who, reply, replyLength, stop);
    case OU_MSG_CMD_REGISTER:
      return Register(h, *who, r);
    case OU_MSG_CMD_UNREGISTER:
      return Unregister(h, *who);
    case OU_MSG_CMD_SERVER_PROC:
      return ServerProcedure(h.procedureCode);
    default:
      return kStatusUnknownCommand;
  }
}

}  // namespace

int WINAPI AnswerRequest(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength, LPBYTE reply,
                         DWORD replyRoom, LPDWORD replyLength, LPVOID, HANDLE stopEvent) {
  if (!client || !request || !reply || !replyLength || replyRoom < kReplyHeader) return 0;
  try {
    std::memset(reply, 0, kReplyHeader);
    auto* r = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply);
    CouInitMsgResponseHeader(r);
    DWORD relayed = 0;
    DWORD status = Dispatch(client, request, requestLength, std::span<BYTE>(reply, replyRoom), relayed, stopEvent);
    if (status == 0 && relayed != 0) {
      *replyLength = relayed;
      return 1;
    }
    if (relayed == 0 && status == 0) {
      r->status = 0;
    } else {
      std::memset(reply, 0, kReplyHeader);
      CouInitMsgResponseHeader(r);
      r->status = status;
    }
    *replyLength = kReplyHeader;
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace broker
