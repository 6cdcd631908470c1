// Spooler calls the monitor wraps: ports and their monitors, job status and controls, the port's status
// text, and Xcv handles to a port or a monitor.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// TRUE when the server (NULL: local) lists the port (case-insensitive); else ERROR_INVALID_PARAMETER.
BOOL PortExists(LPCWSTR portName, LPCWSTR serverName);
// The port's monitor name (at most chars - 1 characters, terminated; empty when it has none); an unknown
// port: ERROR_UNKNOWN_PORT.
BOOL GetPortMonitorName(LPCWSTR portName, LPCWSTR serverName, LPWSTR buffer, DWORD chars);
// The job's status bits; 0 on failure.
DWORD GetJobStatus(LPCWSTR printerName, DWORD jobId);
BOOL ChangeJobStatus(LPCWSTR printerName, DWORD jobId, DWORD setBits, DWORD clearBits);
inline constexpr DWORD kPortJobControlEjected = 0;
inline constexpr DWORD kPortJobControlCancel = 1;
// Control 1 cancels the record's job, control 0 marks its last page ejected.
BOOL ControlPortJob(LM_PORT_RECORD* record, DWORD control);
// The port's status on the local server (status 0..12 as SetPortW level 3 takes it).
BOOL SetPortStatus(LM_PORT_RECORD* record, LPCWSTR statusText, DWORD status, DWORD severity);

inline constexpr DWORD kXcvPort = 1;
inline constexpr DWORD kXcvPortToo = 2;
inline constexpr DWORD kXcvMonitor = 3;
// The name OpenXcvHandle opens: "[server\],XcvPort <object>" (kinds 1, 2) or ",XcvMonitor <object>"
// (kind 3), in global memory; NULL for another kind (ERROR_INVALID_PARAMETER) or out of memory.
LPWSTR BuildXcvName(LPCWSTR serverName, LPCWSTR objectName, DWORD kind);
// Opens that name with SERVER_ACCESS_ADMINISTER; the name (freed by CloseXcvHandle) or NULL.
LPWSTR OpenXcvHandle(LPCWSTR serverName, LPCWSTR objectName, DWORD kind, PHANDLE handle);
// Frees the name and closes the handle; the last error stays as it was.
void CloseXcvHandle(LPWSTR name, HANDLE handle);
