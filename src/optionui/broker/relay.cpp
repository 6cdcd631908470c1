#include "relay.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "broker_status.h"
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/wire_checks.h"

namespace broker {
namespace {

// A listener thread serves one client connection, so the connections it keeps to servers carry that
// client's requests in order, one exchange at a time.
struct ServerPipes {
  std::map<std::u16string, ScopedHandle> open;
  void Drop(const std::u16string& name) { open.erase(name); }
};
thread_local ServerPipes serverPipes;

// The pipe is only the server's when the registrant itself serves it.
ScopedHandle OpenServerPipe(const Registration& server) {
  ScopedHandle pipe(CouConnectToServer(nullptr, server.pipeName.c_str()));
  if (!pipe) return pipe;
  ULONG serverProcess = 0;
  if (GetNamedPipeServerProcessId(pipe.get(), &serverProcess) && serverProcess == server.processId) return pipe;
  return ScopedHandle();
}

DWORD AllowedReply(std::span<const BYTE> request) {
  OU_MSG_HEADER h;
  std::memcpy(&h, request.data(), sizeof(h));
  if (h.postFlag) return sizeof(OU_SERVER_REGISTER_RESPONSE);
  DWORD capacity = h.replyCapacity < OU_MAX_SERVER_REPLY_PAYLOAD ? h.replyCapacity : OU_MAX_SERVER_REPLY_PAYLOAD;
  return static_cast<DWORD>(sizeof(OU_SERVER_REGISTER_RESPONSE)) + capacity;
}

// One exchange on an open pipe; false when the pipe failed before anything was written.
bool Exchange(HANDLE pipe, std::span<const BYTE> request, std::vector<BYTE>& answer, bool& written) {
  written = false;
  if (!CouSendData(pipe, request.data(), static_cast<DWORD>(request.size()))) return false;
  written = true;
  DWORD got = 0;
  answer.assign(OU_MAX_REQUEST, 0);
  if (!CouRecvData(pipe, answer.data(), static_cast<DWORD>(answer.size()), &got)) return false;
  answer.resize(got);
  return true;
}

}  // namespace

DWORD RelayToServer(const Registration& server, std::span<const BYTE> request, std::span<BYTE> reply,
                    DWORD& replyLength) {
  std::vector<BYTE> answer;
  bool ok = false;
  // A kept connection may have been closed by the server since; a fresh one is tried once, and only
  // when the request has not reached the server.
  for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
    auto it = serverPipes.open.find(server.pipeName);
    bool kept = it != serverPipes.open.end();
    if (!kept) {
      ScopedHandle opened = OpenServerPipe(server);
      if (!opened) return kStatusNoServer;
      it = serverPipes.open.insert_or_assign(server.pipeName, std::move(opened)).first;
    }
    HANDLE pipe = it->second.get();
    bool written = false;
    ok = Exchange(pipe, request, answer, written);
    if (ok) break;
    serverPipes.Drop(server.pipeName);
    if (written || !kept) return kStatusRelayBroken;
  }
  if (ou::wire::ReplyFault(answer, OU_MSG_CMD_MESSAGE) != 0) return kStatusRelayBroken;
  DWORD length = static_cast<DWORD>(answer.size());
  DWORD allowed = AllowedReply(request);
  if (length > allowed) length = allowed;
  if (length > reply.size()) return kStatusRelayBroken;
  std::memcpy(reply.data(), answer.data(), length);
  replyLength = length;
  return 0;
}

}  // namespace broker
