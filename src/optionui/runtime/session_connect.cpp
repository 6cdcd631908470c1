// A session's connection: TCP to the broker of another machine, the broker pipe on this one.
#include <winsock2.h>

#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/session_internal.h"

namespace ou::session {

bool Connect(POU_SESSION_INFO s) {
  if (s->machineName[0] && !CouIsLocalMachineName(s->machineName)) {
    s->socketMode = 1;
    if (s->socket != INVALID_SOCKET) {
      shutdown(s->socket, SD_BOTH);
      closesocket(s->socket);
    }
    s->socket = CouSockConnectToServer(s->machineName, OU_SOCK_PORT);
    return s->socket != INVALID_SOCKET;
  }
  s->socketMode = 0;
  if (s->pipe != INVALID_HANDLE_VALUE) {
    if (!CloseHandle(s->pipe)) return false;
    s->pipe = INVALID_HANDLE_VALUE;
  }
  s->pipe = CouConnectToServer(s->machineName[0] ? s->machineName : nullptr, OU_BROKER_PIPE_NAME);
  return s->pipe != INVALID_HANDLE_VALUE;
}

}  // namespace ou::session

DLLEXPORT BOOL WINAPI CouIsLocalMachineName(LPCWSTR machineName) { return CouIsLocalComputer(machineName); }
