// The job's status monitor: started through the user's manager session, opened and probed, the restart
// tool run when no manager answers, and the session closed again at the job's end.
#pragma once
#include <windows.h>

#include "langmon/port_job_cleanup.h"  // CleanupPortJob, the common end of a port job
#include "langmon/port_record.h"

// SessionError: why the last attempt to get a status monitor failed.
inline constexpr DWORD kSessionNoManager = 1001;        // the manager session did not open
inline constexpr DWORD kSessionLaunchFailed = 1002;     // the launch request was not carried
inline constexpr DWORD kSessionManagerRefused = 1003;   // the manager answered 0
inline constexpr DWORD kSessionNoUserName = 1101;       // the restart tool's start: no user name
inline constexpr DWORD kSessionSystemUser = 1102;       // the printing user is the system account
inline constexpr DWORD kSessionNoThreadToken = 1103;
inline constexpr DWORD kSessionNoPrimaryToken = 1104;
inline constexpr DWORD kSessionNoEnvironment = 1105;
inline constexpr DWORD kSessionToolNotStarted = 1106;
inline constexpr DWORD kSessionToolTimedOut = 1107;     // the restart tool did not end within its bound
inline constexpr DWORD kSessionNotOpened = 2001;        // the status monitor's server did not open (or its name cannot be made)
inline constexpr DWORD kSessionProbeFailed = 2002;
inline constexpr DWORD kSessionProbeAnsweredZero = 2003;

// How long the restart tool may take (it restarts a service program and checks its session).
inline constexpr DWORD kRestartToolWaitMs = 180000;

// The status monitor's messages when a job gets none.
inline constexpr DWORD kMsgNoStatusMonitor = 1308;
inline constexpr DWORD kMsgRestartToolFailed = 1309;

// Opens a session to a new status monitor started by the manager of the given computer and user (NULL:
// this computer, the caller's user); copies the manager's preview folder into PreviewFolder. NULL with
// SessionError set on failure.
HANDLE OpenStatusMonitorSession(LM_PORT_RECORD* record, LPCWSTR computerName, LPCWSTR userName);

// The job's two attempts (the machine's user first, then this computer), with the restart tool between
// them; leaves the session in MonitorSession. Without one the job is abandoned (UserCancelled, and
// ErrorMessageId 1308 or 1309). True when a session was opened.
bool OpenJobSession(LM_PORT_RECORD* record, LPCWSTR machineName);

// Starts the restart tool in the printing user's session and waits for it (bounded); false with
// SessionError set to the failed step or the tool's exit code.
bool StartRestartTool(LM_PORT_RECORD* record);

// Sends the close command (its answer is not read) and closes the session.
void CloseMonitorSession(HANDLE session);
