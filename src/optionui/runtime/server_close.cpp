// Closing a server: stop its listener, give its name back to the broker and release the handle. The
// server's memory goes only when every thread it started has ended and every message it delivered has
// been closed; a listener that does not stop is left alone, with the server it calls into.
#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

constexpr DWORD kListenThreadWaitMs = 10000;
constexpr DWORD kWorkerWaitMs = 5000;

struct Outcome {
  bool ok = true;
  void Fail(DWORD code) {
    if (code) CouSetLastError(code);
    ok = false;
  }
};

// False when the listener still runs and must be kept.
bool StopListening(OU_SERVER_INFO& info, Outcome& out) {
  if (!SetEvent(info.stopEvent)) out.Fail(OU_ERR_CREATE);
  bool threadEnded = WaitForSingleObject(info.listenThread, kListenThreadWaitMs) == WAIT_OBJECT_0;
  if (!threadEnded) out.Fail(OU_ERR_IO);
  if (!CloseHandle(info.listenThread)) out.Fail(OU_ERR_IO);
  info.listenThread = nullptr;
  if (!threadEnded) return false;
  if (!CouPipeListenerDestroy(info.listener, kWorkerWaitMs)) {
    out.Fail(0);
    return false;
  }
  info.listener = nullptr;
  return true;
}

void Unregister(const OU_SERVER_INFO& info, Outcome& out) {
  OU_MSG_HEADER request;
  if (!IdentityHeader(request, OU_MSG_CMD_UNREGISTER, info.name)) return out.Fail(0);
  OU_SERVER_REGISTER_RESPONSE answer{};
  DWORD got = 0;
  if (!BrokerExchange(request, answer, got, false)) return out.Fail(0);
  if (!AnswerIntact(answer, got, OU_MSG_CMD_UNREGISTER)) out.Fail(0);
}

}  // namespace
}  // namespace ou::server

DLLEXPORT BOOL WINAPI RtouCloseServer(POU_SERVER_INFO server) {
  using namespace ou::server;
  if (!Enter()) return FALSE;
  ServerRef s(AcquireServer(server, false));
  if (!s) return FALSE;
  if (!MarkClosed(s.get())) {
    CouSetLastError(OU_ERR_INVALID_HANDLE);
    return FALSE;
  }
  Outcome out;
  OU_SERVER_INFO& info = s->info;
  bool stopped = StopListening(info, out);
  Unregister(info, out);
  if (stopped) {
    if (!CloseHandle(info.stopEvent)) out.Fail(OU_ERR_CLOSE);
    info.stopEvent = nullptr;
  } else {
    // Its workers still call into the server with the stop event: both stay.
    HoldServer(s.get());
  }
  ReleaseServer(s.get());  // the handle's own reference
  if (out.ok) CouSetLastError(0);
  return out.ok ? TRUE : FALSE;
}
