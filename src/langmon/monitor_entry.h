// The monitor's entry points: the initialisation that hands the spooler its function table, and the
// port functions of that table.
#pragma once
#include <windows.h>
#include <winsplp.h>

// InitializePrintMonitor2's work: a new monitor record for this spooler, and the table.
LPMONITOR2 InitializeMonitor(PMONITORINIT init, PHANDLE monitor);

BOOL WINAPI OpenPortEx(HANDLE monitor, HANDLE lowerMonitor, LPWSTR portName, LPWSTR printerName, PHANDLE port,
                       LPMONITOR2 lowerTable);
BOOL WINAPI ClosePort(HANDLE port);
BOOL WINAPI StartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL WINAPI EndDocPort(HANDLE port);
BOOL WINAPI ReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL WINAPI WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD controlId, LPWSTR valueName, LPWSTR in, DWORD inSize,
                                   LPWSTR out, DWORD outSize, LPDWORD returned);
VOID WINAPI Shutdown(HANDLE monitor);
DWORD WINAPI SendRecvBidiDataFromPort(HANDLE port, DWORD access, LPCWSTR action, PBIDI_REQUEST_CONTAINER request,
                                      PBIDI_RESPONSE_CONTAINER* response);

// How long ClosePort waits for the port's threads and server callbacks before it leaves the teardown to
// the last of them.
inline constexpr DWORD kCloseWaitMs = 30000;
void SetCloseWaitMs(DWORD ms);
