// Calls into the port monitor below, with the record's lower port handle. A function the lower monitor
// does not have answers ERROR_INVALID_FUNCTION and FALSE, except where noted.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include "langmon/port_record.h"

// OpenPort with the lower monitor handle and the port name, into LowerPort.
BOOL LowerOpenPort(LM_PORT_RECORD* record);
BOOL LowerClosePort(LM_PORT_RECORD* record);
BOOL LowerStartDocPort(LM_PORT_RECORD* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL LowerWritePort(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL LowerReadPort(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD read);
// ReadPort only while a port job is open; otherwise ERROR_INVALID_PARAMETER.
BOOL LowerReadPortInJob(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL LowerEndDocPort(LM_PORT_RECORD* record);
// These three answer 0 when the lower monitor lacks the function.
BOOL LowerGetPrinterDataFromPort(LM_PORT_RECORD* record, DWORD controlId, LPWSTR valueName, LPWSTR in,
                                 DWORD inSize, LPWSTR out, DWORD outSize, LPDWORD returned);
BOOL LowerSetPortTimeOuts(LM_PORT_RECORD* record, LPCOMMTIMEOUTS timeouts);
DWORD LowerSendRecvBidiDataFromPort(LM_PORT_RECORD* record, DWORD access, LPCWSTR action,
                                    PBIDI_REQUEST_CONTAINER request, PBIDI_RESPONSE_CONTAINER* response);
