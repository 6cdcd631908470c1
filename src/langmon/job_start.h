// The steps that open a job on a port: the port job on the monitor below, where the job came from, the
// test-page question and the printing user's dialog settings.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// Resets the job state of a port job the caller holds and opens the lower port job (with the port
// time-outs). False when the lower job did not start: `UserCancelled` and the job's message are set.
// StartDocPort calls it, and so do the request operations that run short port jobs of their own.
bool BeginPortJob(LM_PORT_RECORD* port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);

// Takes the submitting machine of the job (`machineName`, as the spooler gives it, leading backslashes
// allowed) into `JobMachineName` and sets `RemotePrinter` for another computer. Returns the machine to
// open the status-monitor session on, or NULL for this computer.
LPCWSTR TakeJobOrigin(LM_PORT_RECORD* port, LPCWSTR machineName);

// Asks whether a test page is to be printed; true when the job is to be abandoned.
bool AskTestPageQuestion(LM_PORT_RECORD* port);

// Reads the printing user's stored dialog settings into `UserSettings`.
void ReadUserDialogSettings(LM_PORT_RECORD* port);
