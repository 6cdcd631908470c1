/*
 * Keeps the state of a run consistent between its two threads and turns a failing step into an
 * outcome with message, location and exit code. The outcome has several fields, so a mutex covers
 * it and readers get a copy; the single-value signals between the threads are atomics.
 */
#include "restart_run.h"

#include <algorithm>
#include <utility>

#include "res/restart_res.h"

namespace {

// A step without a row, such as 3, makes FindStepInfo return null; its failure then has location 0
// and an empty message.
constexpr RestartStepInfo kSteps[] = {
    {kStepOpenStopEvent, IDS_STOP_ERROR, 131},        {kStepSetStopEvent, IDS_STOP_ERROR, 140},
    {kStepManagerStillRuns, IDS_STOP_ERROR, 177},     {kStepOpenEventForStart, IDS_START_ERROR, 201},
    {kStepResetStopEvent, IDS_START_ERROR, 207},      {kStepSystemDirectory, IDS_START_ERROR, 217},
    {kStepStartManager, IDS_START_ERROR, 230},        {kStepLoadRuntime, IDS_SESSION_ERROR, 278},
    {kStepFindOpenSession, IDS_SESSION_ERROR, 285},   {kStepFindCloseSession, IDS_SESSION_ERROR, 292},
    {kStepFindSendMessage, IDS_SESSION_ERROR, 299},   {kStepFindGetLastError, IDS_SESSION_ERROR, 306},
    {kStepOpenSession, IDS_SESSION_ERROR, 313},       {kStepSendProbe, IDS_SESSION_ERROR, 321},
    {kStepCloseSession, IDS_SESSION_ERROR, 329},
};

// Step 8 failing gives 10000 + 1000 * 4 + 8 = 14008.
constexpr DWORD kExitBase = 10000;
constexpr DWORD kExitPerKind = 1000;
constexpr DWORD kPauseSliceMs = 20;

}  // namespace

const RestartStepInfo* FindStepInfo(DWORD step) {
  for (const RestartStepInfo& info : kSteps)
    if (info.step == step) return &info;
  return nullptr;
}

RestartRun::RestartRun(bool interactive, std::u16string runtimePath)
    : interactive_(interactive), runtimePath_(std::move(runtimePath)) {
  RecordNoError();
}

void RestartRun::RecordNoError() {
  RestartOutcome none;
  none.message.LoadString(IDS_NONE);
  // The text is loaded before locking, so the other thread waits only for the move.
  std::lock_guard hold(lock_);
  outcome_ = std::move(none);
}

void RestartRun::RecordFailure(RestartStep step, DWORD error) {
  const RestartStepInfo* info = FindStepInfo(step);
  RestartOutcome failed;
  failed.kind = kErrorKindError;
  failed.location = info ? info->location : 0;
  failed.error = error;
  failed.exitCode = kExitBase + kExitPerKind * kErrorKindError + step;
  if (info) failed.message.LoadString(info->message);
  std::lock_guard hold(lock_);
  outcome_ = std::move(failed);
}

RestartOutcome RestartRun::Outcome() const {
  std::lock_guard hold(lock_);
  return outcome_;
}

// A worker still under way has not repaired anything: its step tells where it hangs.
DWORD RestartRun::UnfinishedExitCode() const {
  // A worker that has not entered a step yet counts as being at step 1, giving 14001.
  DWORD step = step_ != 0 ? step_.load() : static_cast<DWORD>(kStepOpenStopEvent);
  return kExitBase + kExitPerKind * kErrorKindError + step;
}

bool RestartRun::Pause(DWORD ms) const {
  const DWORD start = GetTickCount();
  while (!cancelRequested) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    DWORD waited = GetTickCount() - start;
    if (waited >= ms) return true;
    // Short slices let a cancel request be noticed within about 20 ms; the last one is cut to the
    // time left.
    Sleep(std::min(kPauseSliceMs, ms - waited));
  }
  return false;
}
