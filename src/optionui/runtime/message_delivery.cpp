// Delivery of a message to the application: a call of the server's function (mode 1) or a window
// message sent to the server's window (mode 2), each on a thread of its own. Neither answers nor closes
// the message; the application does.
#include <winuser.h>

#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

DWORD Finish(MessageBlock* m) {
  DWORD code = RtouGetLastError();
  ReleaseMessage(m);
  CouFreeTlsThread();
  return code;
}

}  // namespace

void Answer(MessageBlock* m, DWORD status) {
  EnterCriticalSection(&m->lock);
  if (!m->answered) {
    m->answered = true;
    m->status = status;
    SetEvent(m->info.replyEvent);
  }
  LeaveCriticalSection(&m->lock);
}

DWORD WINAPI MessageThread(LPVOID param) {
  auto* m = static_cast<MessageBlock*>(param);
  CouSetLastError(0);
  m->function(&m->owner->info, &m->info, m->info.callbackValue, m->info.payload, m->info.payloadLength);
  return Finish(m);
}

// A window that never got the message cannot answer it: the message is closed so that its client
// hears at once that the request was not delivered. A hung window (time-out) may still take it later,
// so its handle stays open for the application.
DWORD WINAPI WindowThread(LPVOID param) {
  auto* m = static_cast<MessageBlock*>(param);
  CouSetLastError(0);
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(m->window, m->windowMessage, sizeof(OU_WINDOW_DELIVERY),
                           reinterpret_cast<LPARAM>(&m->delivery), SMTO_NOTIMEOUTIFNOTHUNG, 0, &result)) {
    DWORD error = GetLastError();
    Answer(m, OU_ERR_CREATE);
    if (error != ERROR_TIMEOUT && WithdrawMessage(m)) ReleaseMessage(m);
    CouSetLastError(OU_ERR_CREATE);
  }
  return Finish(m);
}

}  // namespace ou::server
