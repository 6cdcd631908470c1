#include "manager_control.h"

#include <string>
#include <utility>

#include "process_finder.h"

namespace {

constexpr DWORD kFirstLookMs = 100;
constexpr int kLooks = 4;
constexpr DWORD kLookIntervalMs = 1000;
constexpr WCHAR kManagerSwitch[] = u"-uimanage";

bool Fail(RestartRun& run, RestartStep step, DWORD error) {
  run.RecordFailure(step, error);
  return false;
}

// The manager ends on the event; it is looked for again up to four times, a second apart.
bool AwaitManagerGone(const RestartRun& run) {
  Sleep(kFirstLookMs);
  for (int look = 0; look < kLooks; ++look) {
    if (!ManagerProcessRuns()) return true;
    if (!run.Pause(kLookIntervalMs)) return false;
  }
  return false;
}

}  // namespace

bool StopManager(RestartRun& run, ScopedHandle& held) {
  run.EnterStep(kStepOpenStopEvent);
  const bool running = ManagerProcessRuns();
  ScopedHandle event(OpenEventW(kStopEventRights, FALSE, kStopEventName));
  if (!event) return Fail(run, kStepOpenStopEvent, GetLastError());
  if (running) {
    run.EnterStep(kStepSetStopEvent);
    if (!SetEvent(event.get())) return Fail(run, kStepSetStopEvent, GetLastError());
  }
  run.EnterStep(kStepManagerStillRuns);
  run.managerStopped = 1;
  const bool gone = AwaitManagerGone(run);
  // A manager started later must not see the signal meant for this one.
  ResetEvent(event.get());
  held = std::move(event);
  return gone || Fail(run, kStepManagerStillRuns, 0);
}

bool StartManager(RestartRun& run) {
  run.EnterStep(kStepOpenEventForStart);
  ScopedHandle event(OpenEventW(kStopEventRights, FALSE, kStopEventName));
  if (!event) return Fail(run, kStepOpenEventForStart, GetLastError());
  run.EnterStep(kStepResetStopEvent);
  if (!ResetEvent(event.get())) return Fail(run, kStepResetStopEvent, GetLastError());
  run.EnterStep(kStepSystemDirectory);
  WCHAR folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return Fail(run, kStepSystemDirectory, n == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW);
  run.EnterStep(kStepStartManager);
  // The program is named by its path; the command line quotes it, so a folder with blanks stays one path.
  std::u16string program = std::u16string(folder) + u"\\" + kManagerModule;
  std::u16string line = u"\"" + program + u"\" " + kManagerSwitch;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &info))
    return Fail(run, kStepStartManager, GetLastError());
  ScopedHandle process(info.hProcess), thread(info.hThread);
  run.managerStopped = 0;
  return true;
}
