// The printer side of a streaming job: the status check of every step, the printed-label count, the
// one-label mode and label-winder pauses, the printer's exclusive session, whether a failed job can be
// resumed, and the connection test of the outside request server.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

// The status check of every step (`sending`: data is going to the printer).
bool CheckPrinterReady(LM_PORT_RECORD* port, bool sending);
// Updates the printed-label count of the printing dialog from the printer's counter.
void StatusPoll(LM_PORT_RECORD* port);
// StatusPoll with the counter given.
void StatusPollAt(LM_PORT_RECORD* port, UINT32 counter);
// The low-temperature question: true when the user goes on.
bool AskLowTemperature(LM_PORT_RECORD* port);
// Tells the printing dialog the one-label mode phase (while the dialog is shown).
void SendPrintMode(LM_PORT_RECORD* port);
void SendPrintModeAlways(LM_PORT_RECORD* port);
// The label winder's pause: *need receives the free receive space the paced send waits for.
bool WinderQuestion(LM_PORT_RECORD* port, bool resume, DWORD* need);
inline constexpr DWORD kPacedFreeBytes = 9216;

// The printer's exclusive session. Callers count only true with Locked set as the session held.
bool LockPrinter(LM_PORT_RECORD* port);
bool UnlockPrinter(LM_PORT_RECORD* port);
bool IsLocked(const LM_PORT_RECORD* port);

// Whether a failed job can be resumed from its first unprinted label.
bool CanResume(const LM_PORT_RECORD* port);
// The reprint state machine (mode bit 0: after a failed send; bit 1: wait for completion after a resend).
bool RunPrintStateMachine(LM_PORT_RECORD* port, DWORD mode);

inline constexpr DWORD kConnectAnswered = 0, kConnectNoAnswer = 1, kConnectPortBusy = 2;
DWORD CheckConnection(LM_PORT_RECORD* port);
