// The state of one repair run, shared by the dialog (or the waiting main thread) and the worker: the
// recorded outcome, the before/after readings and the requests between the threads.
#pragma once
#include <afxwin.h>

#include <atomic>
#include <mutex>
#include <string>

// The steps that can fail, numbered as the exit code reports them (14000 + step).
enum RestartStep : DWORD {
  kStepOpenStopEvent = 1,
  kStepSetStopEvent = 2,
  kStepManagerStillRuns = 4,
  kStepOpenEventForStart = 5,
  kStepResetStopEvent = 6,
  kStepSystemDirectory = 7,
  kStepStartManager = 8,
  kStepLoadRuntime = 9,
  kStepFindOpenSession = 10,
  kStepFindCloseSession = 11,
  kStepFindSendMessage = 12,
  kStepFindGetLastError = 13,
  kStepOpenSession = 14,
  kStepSendProbe = 15,
  kStepCloseSession = 16,
};

inline constexpr DWORD kErrorKindNone = 0;
inline constexpr DWORD kErrorKindError = 4;

struct RestartOutcome {
  DWORD kind = kErrorKindNone;
  DWORD location = 0;
  DWORD error = 0;
  DWORD exitCode = 0;
  CString message;
};

class RestartRun {
 public:
  // `runtimePath`: the full path of the runtime library the session check loads.
  RestartRun(bool interactive, std::u16string runtimePath);

  bool Interactive() const { return interactive_; }
  const std::u16string& RuntimePath() const { return runtimePath_; }

  // Recording an outcome: no error, or the failing step with its system or runtime error.
  void RecordNoError();
  void RecordFailure(RestartStep step, DWORD error);
  RestartOutcome Outcome() const;
  DWORD ExitCode() const { return Outcome().exitCode; }

  // The step the worker is at (0 before it starts); the exit code of a run that did not end in time.
  void EnterStep(RestartStep step) { step_ = step; }
  DWORD StepInProgress() const { return step_; }
  DWORD UnfinishedExitCode() const;

  // Waits `ms`, ending early on a cancel request; false when one came.
  bool Pause(DWORD ms) const;

  // Set by the UI thread while the worker runs, read by the worker between steps.
  std::atomic<DWORD> cancelRequested{0};
  // Written by the worker.
  std::atomic<DWORD> sessionCheckPassed{0};
  std::atomic<DWORD> managerStopped{0};
  // Written and read by the UI thread.
  DWORD managerBefore = 0;
  DWORD serviceStateBefore = 0;
  DWORD managerAfter = 0;
  DWORD serviceStateAfter = 0;

 private:
  const bool interactive_;
  const std::u16string runtimePath_;
  std::atomic<DWORD> step_{0};
  mutable std::mutex lock_;
  RestartOutcome outcome_;
};

// The step table: the message and the location number shown for a failing step.
struct RestartStepInfo {
  RestartStep step;
  UINT message;
  DWORD location;
};
const RestartStepInfo* FindStepInfo(DWORD step);
