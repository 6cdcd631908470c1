// The monitor's only road to the printer: writes and reads through the port monitor below, the soft
// reset, and the port-type tests that pick messages and read paths.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

// The most the monitor hands the port monitor below in one call.
inline constexpr DWORD kPortPieceMax = 4096;

// Sends every byte (held back, with success, while a preview job waits for the user); 1303 on failure.
BOOL PortWrite(LM_PORT_RECORD* port, const BYTE* data, DWORD length);
// Reads exactly `length` bytes; 1304 on failure. USB ports read straight into the buffer, others
// through the port's read buffer.
BOOL PortRead(LM_PORT_RECORD* port, BYTE* buffer, DWORD length);
BOOL ReadBuffered(LM_PORT_RECORD* port, BYTE* buffer, DWORD length);

// The printer-class reset, with 55 zero bytes after it when `pad` is set, then up to about 10 s for
// the port to report ready; 1301 when it does not.
BOOL SoftResetPrinter(LM_PORT_RECORD* port, BOOL pad);

// Port types by the case-sensitive prefix of the port name.
BOOL IsUsbPort(const LM_PORT_RECORD* port);
BOOL IsBtPort(const LM_PORT_RECORD* port);
BOOL IsBlePort(const LM_PORT_RECORD* port);
DWORD StatusReadErrorId(const LM_PORT_RECORD* port);
DWORD NotConnectedErrorId(const LM_PORT_RECORD* port);

// Whether the job's data goes to the printer now (not held for the user's preview).
BOOL WillPrint(const LM_PORT_RECORD* port);
// TRUE when limitMs is non-zero and more than limitMs of the tick count have passed since start.
BOOL TimeoutElapsed(DWORD start, DWORD limitMs);
// Refuses whatever it is given: ERROR_INVALID_PARAMETER.
BOOL RejectCall();

// The "SetKxStatusSize" request to a network port's monitor (model A): how large a status block the
// monitor is to pass up.
BOOL SendStatusSize(LPCWSTR portName);
// The monitor name of a port (out: 260 characters); FALSE with ERROR_UNKNOWN_PORT when none lists it.
BOOL FindPortMonitorName(LPCWSTR portName, LPWSTR monitorName);
