/*
 * Repeats a complete check until one passes: load the runtime, look up its functions, open a
 * session, send the probe, close. The run is told of each step before it is tried and of the error
 * if it fails, so it can say at any moment how far the check has come. Nothing is kept between
 * tries but what the run has recorded.
 */
#include "session_check.h"

#include "common/scoped_handles.h"

namespace {

using OpenSessionFn = void*(WINAPI*)(LPCWSTR server, DWORD flags, LPCWSTR machine, LPCWSTR user);
using CloseSessionFn = BOOL(WINAPI*)(void* session);
using SendMessageFn = BOOL(WINAPI*)(void* session, LPCVOID request, DWORD length, LPVOID reply, DWORD capacity,
                                    LPDWORD replyLength);
using LastErrorFn = DWORD(WINAPI*)();
using SetTimeoutFn = BOOL(WINAPI*)(void* session, DWORD milliseconds);

constexpr WCHAR kManagerSession[] = u"ORBELLSManageWindow";
// Flags 1, and 4: the request carries its time-out.
constexpr DWORD kSessionFlags = 1 | 4;
constexpr DWORD kProbeBytes = 10;  // code 0: the manager's probe
constexpr DWORD kReplyRoom = 512;
constexpr DWORD kSettleMs = 10;
constexpr int kDialogChecks = 30;
constexpr int kQuietChecks = 10;
constexpr DWORD kCheckIntervalMs = 1000;

// The pointers are usable only while the library they came from stays loaded. setTimeout may
// remain null, the others may not.
struct Runtime {
  OpenSessionFn open = nullptr;
  CloseSessionFn close = nullptr;
  SendMessageFn send = nullptr;
  LastErrorFn lastError = nullptr;
  SetTimeoutFn setTimeout = nullptr;
};

template <class Fn>
bool Bind(RestartRun& run, HMODULE library, const char* name, RestartStep step, Fn& out) {
  run.EnterStep(step);
  out = reinterpret_cast<Fn>(GetProcAddress(library, name));
  if (out) return true;
  run.RecordFailure(step, GetLastError());
  return false;
}

// The chain stops at the first function not found, so the recorded step tells which one it was.
bool BindRuntime(RestartRun& run, HMODULE library, Runtime& rt) {
  if (!Bind(run, library, "RtouOpenSessionByAddrW", kStepFindOpenSession, rt.open) ||
      !Bind(run, library, "RtouCloseSession", kStepFindCloseSession, rt.close) ||
      !Bind(run, library, "RtouSendMessage", kStepFindSendMessage, rt.send) ||
      !Bind(run, library, "RtouGetLastError", kStepFindGetLastError, rt.lastError))
    return false;
  // Optional: without it the check still goes on, and Probe leaves the session's time-out alone.
  rt.setTimeout = reinterpret_cast<SetTimeoutFn>(GetProcAddress(library, "RtouSetTimeout"));
  return true;
}

// One exchange with the manager; the session is closed whatever the probe's fate.
bool Probe(RestartRun& run, const Runtime& rt) {
  run.EnterStep(kStepOpenSession);
  void* session = rt.open(kManagerSession, kSessionFlags, nullptr, nullptr);
  if (!session) {
    run.RecordFailure(kStepOpenSession, rt.lastError());
    return false;
  }
  if (rt.setTimeout) rt.setTimeout(session, kProbeTimeoutMs);
  Sleep(kSettleMs);
  run.EnterStep(kStepSendProbe);
  BYTE request[kProbeBytes] = {};
  BYTE reply[kReplyRoom] = {};
  DWORD replyLength = 0;
  if (!rt.send(session, request, kProbeBytes, reply, kReplyRoom, &replyLength)) {
    // The error is read before the close, so that it belongs to the send.
    run.RecordFailure(kStepSendProbe, rt.lastError());
    rt.close(session);
    return false;
  }
  Sleep(kSettleMs);
  run.EnterStep(kStepCloseSession);
  // A failed close fails the whole check, even though the manager has answered the probe.
  if (!rt.close(session)) {
    run.RecordFailure(kStepCloseSession, rt.lastError());
    return false;
  }
  return true;
}

bool CheckOnce(RestartRun& run) {
  run.EnterStep(kStepLoadRuntime);
  // Held to the end of the check, because Probe calls into the library through rt.
  ScopedLibrary library(LoadLibraryW(run.RuntimePath().c_str()));
  if (!library) {
    run.RecordFailure(kStepLoadRuntime, GetLastError());
    return false;
  }
  Runtime rt;
  if (!BindRuntime(run, library.get(), rt) || !Probe(run, rt)) return false;
  // Replaces what earlier tries recorded: two failed checks followed by a good one end as a run
  // without error.
  run.RecordNoError();
  run.sessionCheckPassed = 1;
  return true;
}

}  // namespace

// A pause follows each failed check, the last one too: 10 failures without window take about 10 s
// on top of the checks themselves. A pause that returns false ends the loop at once.
void CheckManagerSession(RestartRun& run) {
  const int checks = run.Interactive() ? kDialogChecks : kQuietChecks;
  for (int i = 0; i < checks && !run.cancelRequested; ++i) {
    if (CheckOnce(run)) return;
    if (!run.Pause(kCheckIntervalMs)) return;
  }
}
