// The reprint machine's states: recover the printer after a failure, report the error, ask whether to
// resume from the first unprinted label, feed tape in between, and resend the rest of the current copy
// from the job data file. RunPrintStateMachine (send_loop.h) runs them.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

enum class ReprintState { kRecover = 1, kReport, kAsk, kResend = 5, kFeed, kFeedAndCut, kEnd, kDone };

// Mode bits of RunPrintStateMachine.
inline constexpr DWORD kMachineAfterSend = 1;     // data was going to the printer: reset it first
inline constexpr DWORD kMachineWaitComplete = 2;  // wait for the printer after a completed resend

// The answers of the reprint question.
inline constexpr DWORD kReprintResume = 1, kReprintFeed = 3, kReprintFeedAndCut = 4;

// The label the reprint question offers: the first unprinted one, at most the job's last.
DWORD ResumeLabelNumber(const LM_PORT_RECORD* port);
// The label of the current copy the resend starts from, 1..labels per copy.
DWORD ResumeLabelInCopy(const LM_PORT_RECORD* port);

// State 1: the printer reset (after a failed send) and released, the lower port job ended.
ReprintState RecoverPrinter(LM_PORT_RECORD* port, DWORD mode);
// State 2: the error shown and logged, then cleared.
ReprintState ReportAndDecide(LM_PORT_RECORD* port);
// State 3: the reprint question.
ReprintState AskReprint(LM_PORT_RECORD* port);
// State 5: the resend from the first unprinted label.
ReprintState ResendRest(LM_PORT_RECORD* port);
// States 6 and 7: a tape feed inside the job, then the question again.
ReprintState FeedInMachine(LM_PORT_RECORD* port, bool cut);

// The lower port job: ended (LowerJobClosed set) and started again with the resend's time-outs.
void EndLowerJob(LM_PORT_RECORD* port);
bool RestartLowerJob(LM_PORT_RECORD* port);
// On the systems that retain a job while it is being recovered, the spooler job is retained.
void RetainSpoolerJob(LM_PORT_RECORD* port);
