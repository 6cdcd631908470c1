// The server side's own exchanges with the broker (register, unregister, server procedure): one
// header out and one answer header back, on a connection of their own.
#include <span>

#include "common/scoped_handles.h"
#include "optionui/runtime/message_io.h"
#include "optionui/runtime/server_internal.h"
#include "optionui/runtime/wire_checks.h"

namespace ou::server {
namespace {

bool WriteHeader(ScopedHandle& pipe, const OU_MSG_HEADER& request, bool rewriteOnNoData) {
  for (int attempt = 0;; ++attempt) {
    if (CouSendData(pipe.get(), &request, sizeof(request))) return true;
    if (!rewriteOnNoData || GetLastError() != ERROR_NO_DATA || attempt == io::kMaxRewrites) return false;
    pipe.reset();  // before reconnecting: the broken connection holds one of the broker's instances
    pipe.reset(CouConnectToServer(nullptr, OU_BROKER_PIPE_NAME));
    if (!pipe) return false;
    CouSetLastError(OU_ERR_WRITE);
  }
}

}  // namespace

bool IdentityHeader(OU_MSG_HEADER& header, DWORD command, LPCWSTR serverName) {
  CouInitMsgHeader(&header);
  header.command = command;
  header.processId = GetCurrentProcessId();
  lstrcpynW(header.serverName, serverName, OU_SERVER_NAME_CHARS);
  DWORD chars = OU_USER_NAME_CHARS;
  if (GetUserNameW(header.userName, &chars)) return true;
  ZeroMemory(header.userName, sizeof(header.userName));
  CouSetLastError(OU_ERR_GET_USER_NAME);
  return false;
}

bool BrokerExchange(const OU_MSG_HEADER& request, OU_SERVER_REGISTER_RESPONSE& answer, DWORD& got, bool rewriteOnNoData,
                    DWORD* brokerProcess) {
  got = 0;
  ScopedHandle pipe(CouConnectToServer(nullptr, OU_BROKER_PIPE_NAME));
  if (!pipe) return false;
  bool ok = WriteHeader(pipe, request, rewriteOnNoData);
  if (ok) {
    DWORD kept = 0;
    ok = io::ReadCut(pipe.get(), reinterpret_cast<LPBYTE>(&answer), sizeof(answer), kept, got);
    if (!ok) CouSetLastError(OU_ERR_READ);
  }
  ULONG server = 0;
  if (ok && brokerProcess) {
    ok = GetNamedPipeServerProcessId(pipe.get(), &server) && server != 0;
    if (!ok) CouSetLastError(OU_ERR_CONNECT);
    *brokerProcess = server;
  }
  if (!pipe.Close()) {
    CouSetLastError(OU_ERR_CLOSE);
    ok = false;
  }
  return ok;
}

bool AnswerIntact(const OU_SERVER_REGISTER_RESPONSE& answer, DWORD got, DWORD command) {
  // Only the first 536 bytes were kept: the length of the whole message decides "exactly 536".
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(&answer),
                                 got < sizeof(answer) ? got : sizeof(answer));
  DWORD fault = wire::ReplyFault(bytes, command);
  if (!fault && got > sizeof(answer) && command != OU_MSG_CMD_UNREGISTER) fault = OU_ERR_SHORT_READ;
  if (!fault) return true;
  CouSetLastError(fault);
  return false;
}

}  // namespace ou::server
