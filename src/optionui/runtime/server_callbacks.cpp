// Choosing how requests reach the application. The server's lock is held while a request waits for
// its answer, so a change waits until then.
#include "optionui/runtime/server_internal.h"

using namespace ou::server;

DLLEXPORT BOOL WINAPI RtouSetMessageCallback(POU_SERVER_INFO server, OU_MESSAGE_CALLBACK callback,
                                             LPVOID callbackValue) {
  if (!Enter()) return FALSE;
  ServerRef s(AcquireServer(server, false));
  if (!s) return FALSE;
  if (!callback) {
    CouSetLastError(OU_ERR_PARAM2);
    return FALSE;
  }
  EnterCriticalSection(&s->info.lock);
  s->info.callbackMode = OU_CALLBACK_MESSAGE;
  s->info.messageCallback = callback;
  s->info.callbackValue = callbackValue;
  LeaveCriticalSection(&s->info.lock);
  CouSetLastError(0);
  return TRUE;
}

DLLEXPORT BOOL WINAPI RtouSetWindowCallback(POU_SERVER_INFO server, HWND window, UINT windowMessage) {
  if (!Enter()) return FALSE;
  ServerRef s(AcquireServer(server, false));
  if (!s) return FALSE;
  EnterCriticalSection(&s->info.lock);
  s->info.callbackMode = OU_CALLBACK_WINDOW;
  s->info.windowMessage = windowMessage;
  s->info.window = window;
  LeaveCriticalSection(&s->info.lock);
  CouSetLastError(0);
  return TRUE;
}
