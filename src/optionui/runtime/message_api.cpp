// The application's answer to a delivered request and the release of its message.
#include "optionui/runtime/server_internal.h"

using namespace ou::server;

DLLEXPORT BOOL WINAPI RtouResponseMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPCVOID reply,
                                          DWORD replyLength) {
  if (!Enter()) return FALSE;
  ServerRef s(AcquireServer(server, true));
  if (!s) return FALSE;
  MessageRef m(AcquireMessage(s.get(), message));
  if (!m) return FALSE;
  DWORD fault = 0;
  if (!reply && replyLength != 0) fault = OU_ERR_PARAM3;
  // A posted request has no reply room: whatever the length, there is nobody to answer.
  else if (!m->info.replyRoom || m->info.replyRoomSize == 0)
    fault = OU_ERR_NO_REPLY;
  else if (replyLength > m->info.replyRoomSize)
    fault = OU_ERR_PARAM4;
  if (fault) {
    CouSetLastError(fault);
    return FALSE;
  }
  EnterCriticalSection(&m->lock);
  // After its time-out or the server's stop the client no longer waits: the answer reaches nobody.
  bool first = !m->answered && !m->ended;
  if (first) {
    if (replyLength) CopyMemory(m->reply, reply, replyLength);
    m->info.replyLength = replyLength;
    m->answered = true;
    m->status = 0;
  }
  bool signalled = first && SetEvent(m->info.replyEvent);
  LeaveCriticalSection(&m->lock);
  if (!first)
    fault = OU_ERR_NO_REPLY;
  else if (!signalled)
    fault = OU_ERR_IO;
  CouSetLastError(fault);
  return fault ? FALSE : TRUE;
}

DLLEXPORT BOOL WINAPI RtouCloseMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO message) {
  if (!Enter()) return FALSE;
  ServerRef s(AcquireServer(server, true));
  if (!s) return FALSE;
  MessageRef m(AcquireMessage(s.get(), message));
  if (!m) return FALSE;
  Answer(m.get(), 0);
  if (!WithdrawMessage(m.get())) {
    CouSetLastError(OU_ERR_INVALID_MESSAGE);
    return FALSE;
  }
  ReleaseMessage(m.get());
  return TRUE;
}
