// From the printer's error codes and the monitor's tape checks to the messages the user sees.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

// String-table id of a printer error code; some codes read further bytes of the current status and
// the port's winder state.
DWORD PrinterErrorToMessageId(const LM_PORT_RECORD* port, BYTE code);
// 0 for a check with no message of its own.
DWORD TapeCheckMessageId(DWORD check);
// Stores the message of `code` (or of the tape check, where the check outranks the code) in the
// port's ErrorMessageId; returns whether the job may go on.
BOOL StatusToErrorMessage(LM_PORT_RECORD* port, BYTE code, DWORD check);
