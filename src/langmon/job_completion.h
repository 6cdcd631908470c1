// What follows the last byte of a job's first copy: the wait until the printer has printed it, the
// resend of the remaining copies from the job data file, the job's cancel test and the report of its
// error to the user and the error log.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// True when the printer went through printing to idle without a final error.
bool WaitJobComplete(LM_PORT_RECORD* port);
// True when nothing was left to send or every remaining copy was sent (and, with `WaitEachCopy`,
// printed).
bool PrintRemainingCopies(LM_PORT_RECORD* port);
// Non-zero when the job must stop: deleted in the spooler, or Stop pressed in the printing dialog.
DWORD CheckJobCancelled(LM_PORT_RECORD* port);
// The status bits of the job's level-1 or level-2 information; JOB_STATUS_DELETED for a job the spooler
// no longer holds, 0 when it cannot be read otherwise.
DWORD JobStatusBits(LM_PORT_RECORD* port, DWORD level);
// Shows the job's error (printer error, job error or detail code) and writes it to the error log.
void ReportJobEnd(LM_PORT_RECORD* port);
