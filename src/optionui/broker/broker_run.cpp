#include "broker_run.h"

#include "broker_requests.h"
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_sock.h"

namespace broker {
namespace {

// A request is at most the header and 4096 payload bytes; the same room holds the largest relayed
// answer (reply header and 4384 bytes).
constexpr DWORD kMessageRoom = OU_MAX_REQUEST;
// Each connected client has a worker of its own: one waiting for a slow server stalls nobody else.
constexpr DWORD kPipeInstances = 8;
constexpr DWORD kPipeWorkers = 63;
constexpr DWORD kPipeTimeout = 10000;
// Stopping waits this long for the listener loops, and again for the pipe's workers, whatever the
// peers do: every wait of theirs ends on the stop event.
constexpr DWORD kCloseWaitMs = 10000;

DWORD WINAPI ServePipe(LPVOID listener) {
  return CouPipeListenerWaitProc(static_cast<POU_PIPE_LISTENER_INFO>(listener));
}
DWORD WINAPI ServeSocket(LPVOID listener) { return CouSockListenerWaitProc(static_cast<POU_SOCK_LISTENER>(listener)); }

}  // namespace

bool RunBroker(HANDLE stop, void (*started)(void* context), void* context) {
  if (!CouInitLibrary()) return false;
  POU_PIPE_LISTENER_INFO pipe = CouPipeListenerInit(kBrokerPipePath, kMessageRoom, kPipeInstances, kPipeWorkers,
                                                    kPipeTimeout, stop, AnswerRequest, nullptr);
  if (!pipe) return false;
  // Without a TCP port the broker still serves this machine.
  POU_SOCK_LISTENER sock = CouSockListenerInit(OU_SOCK_PORT, kMessageRoom, stop, AnswerRequest, nullptr);
  ScopedHandle threads[2] = {ScopedHandle(CreateThread(nullptr, 0, ServePipe, pipe, 0, nullptr)),
                             ScopedHandle(sock ? CreateThread(nullptr, 0, ServeSocket, sock, 0, nullptr) : nullptr)};
  bool serving = static_cast<bool>(threads[0]);
  if (serving && started) started(context);
  if (!serving) SetEvent(stop);
  WaitForSingleObject(stop, INFINITE);
  // A listener whose loop has not ended is left to the end of the process: freeing it would pull it
  // from under that loop.
  bool ended[2] = {};
  for (int i = 0; i < 2; ++i)
    ended[i] = !threads[i] || WaitForSingleObject(threads[i].get(), kCloseWaitMs) == WAIT_OBJECT_0;
  if (ended[0]) CouPipeListenerDestroy(pipe, kCloseWaitMs);
  if (sock && ended[1]) CouSockListenerDestroy(sock);
  return serving;
}

}  // namespace broker
