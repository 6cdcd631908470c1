// Requests on a session, its time-out and its end.
#include "optionui/runtime/session_internal.h"

using namespace ou::session;

namespace {

bool LengthValid(DWORD length) { return length >= 1 && length <= OU_MAX_PAYLOAD; }

bool Fail(DWORD code) {
  CouSetLastError(code);
  return false;
}

bool Done(bool ok) {
  if (ok) CouSetLastError(0);
  return ok;
}

}  // namespace

DLLEXPORT BOOL WINAPI RtouSendMessage(POU_SESSION_INFO session, LPCVOID request, DWORD requestLength, LPVOID reply,
                                      DWORD replyCapacity, LPDWORD replyLength) {
  if (!Enter()) return FALSE;
  POU_SESSION_INFO s = Check(session);
  if (!s) return FALSE;
  if (!request) return Fail(OU_ERR_PARAM2);
  if (!LengthValid(requestLength)) return Fail(OU_ERR_PARAM3);
  if (!reply) return Fail(OU_ERR_PARAM4);
  if (!LengthValid(replyCapacity)) return Fail(OU_ERR_PARAM5);
  if (!replyLength) return Fail(OU_ERR_PARAM6);
  return Done(Transact(s, static_cast<const BYTE*>(request), requestLength, static_cast<LPBYTE>(reply), replyCapacity,
                       replyLength, false));
}

DLLEXPORT BOOL WINAPI RtouPostMessage(POU_SESSION_INFO session, LPCVOID request, DWORD requestLength) {
  if (!Enter()) return FALSE;
  POU_SESSION_INFO s = Check(session);
  if (!s) return FALSE;
  if (!request) return Fail(OU_ERR_PARAM2);
  if (!LengthValid(requestLength)) return Fail(OU_ERR_PARAM3);
  return Done(Transact(s, static_cast<const BYTE*>(request), requestLength, nullptr, 0, nullptr, true));
}

DLLEXPORT BOOL WINAPI RtouSetTimeout(POU_SESSION_INFO session, DWORD milliseconds) {
  if (!Enter()) return FALSE;
  POU_SESSION_INFO s = Check(session);
  if (!s) return FALSE;
  s->timeout = milliseconds;
  return Done(true);
}

DLLEXPORT BOOL WINAPI RtouCloseSession(POU_SESSION_INFO session) {
  if (!Enter()) return FALSE;
  POU_SESSION_INFO s = Check(session);
  if (!s) return FALSE;
  if (!Withdraw(s)) return Fail(OU_ERR_INVALID_HANDLE);
  return Done(FreeSession(s));
}
