/*
 * Decides whether a job must stop, looking first at the spooler's status bits and then at the Stop
 * button.
 */
#include <winspool.h>

#include <vector>

#include "langmon/job_completion.h"
#include "langmon/lmui_commands.h"

DWORD JobStatusBits(LM_PORT_RECORD* port, DWORD level) {
  if (!port->Printer || !port->JobId || (level != 1 && level != 2)) return 0;
  DWORD needed = 0;
  // Cleared first, so an error left by an earlier call cannot pass for a deleted job.
  SetLastError(ERROR_SUCCESS);
  // A job the spooler no longer holds was deleted: it is not to be printed on.
  if (!GetJobW(port->Printer, port->JobId, level, nullptr, 0, &needed) && GetLastError() == ERROR_INVALID_PARAMETER)
    return JOB_STATUS_DELETED;
  if (needed < (level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W))) return 0;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(port->Printer, port->JobId, level, buffer.data(), needed, &needed)) return 0;
  if (level == 1) return reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status;
  return reinterpret_cast<JOB_INFO_2W*>(buffer.data())->Status;
}

DWORD CheckJobCancelled(LM_PORT_RECORD* port) {
  if (JobStatusBits(port, 2) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return 1;
  // UserCancelled counts here only when GetStopPressed returns non-zero; otherwise the answer is 0
  // even if it is already set.
  if (!GetStopPressed(port)) return 0;
  return port->UserCancelled;
}
