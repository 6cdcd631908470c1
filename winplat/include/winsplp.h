// The spooler's side of the print monitor interface: the records a monitor library exchanges with the
// spooler service (its function table, its start-up record and the registry calls it is handed), the port
// status record, the bidi containers and the USB printer control codes.
#pragma once
#include <windows.h>
#include "winspool.h"

// ---- Communication time-outs (SetPortTimeOuts) ----
#ifndef WINPLAT_HAVE_COMMTIMEOUTS
#define WINPLAT_HAVE_COMMTIMEOUTS
// The guard macro lets another header that sets it supply the same record first, so the two can be
// included together in either order.
typedef struct _COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  // Milliseconds for each byte asked for. Added to the constant below it gives the limit for a
  // whole read: multiplier 2 and constant 500 allow 2 * 100 + 500 = 700 ms for 100 bytes.
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  // The write limit is worked out the same way from this pair; writes have no limit on the gap
  // between bytes.
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
} COMMTIMEOUTS, *LPCOMMTIMEOUTS;
static_assert(sizeof(COMMTIMEOUTS) == 20 && offsetof(COMMTIMEOUTS, WriteTotalTimeoutConstant) == 16);
#endif

// ---- USB printer class control codes (device type 0x22, buffered, any access) ----
#define IOCTL_USBPRINT_GET_LPT_STATUS 0x220030u
// Built as a device control code: device type 0x22 shifted left by 16 plus function 15 shifted
// left by 2, so 0x220000 + 0x3C. Buffered transfer and any access add zero bits.
#define IOCTL_USBPRINT_VENDOR_GET_COMMAND 0x22003Cu
#define IOCTL_USBPRINT_SOFT_RESET 0x220040u

// ---- Port status (SetPortW level 3) ----
#define PORT_STATUS_TYPE_ERROR 1u
// The severities go in dwSeverity of PORT_INFO_3W; the status values that follow go in dwStatus.
#define PORT_STATUS_TYPE_WARNING 2u
#define PORT_STATUS_TYPE_INFO 3u

// Consecutive numbers, not bits: 3 is PORT_STATUS_PAPER_OUT, not offline together with a paper
// jam. A port reports one at a time, and they must be compared with ==, not tested with &.
#define PORT_STATUS_OFFLINE 1u
#define PORT_STATUS_PAPER_JAM 2u
#define PORT_STATUS_PAPER_OUT 3u
#define PORT_STATUS_OUTPUT_BIN_FULL 4u
#define PORT_STATUS_PAPER_PROBLEM 5u
#define PORT_STATUS_NO_TONER 6u
#define PORT_STATUS_DOOR_OPEN 7u
#define PORT_STATUS_USER_INTERVENTION 8u
#define PORT_STATUS_OUT_OF_MEMORY 9u
#define PORT_STATUS_TONER_LOW 10u
#define PORT_STATUS_WARMING_UP 11u
#define PORT_STATUS_POWER_SAVE 12u

// Four bytes of padding follow dwStatus to align the pointer, and four more end the record, which
// makes 24.
typedef struct _PORT_INFO_3W {
  DWORD dwStatus;
  LPWSTR pszStatus;  // shown as is when dwStatus is 0
  DWORD dwSeverity;
} PORT_INFO_3W, *PPORT_INFO_3W, *LPPORT_INFO_3W;
typedef PORT_INFO_3W PORT_INFO_3, *PPORT_INFO_3, *LPPORT_INFO_3;
static_assert(sizeof(PORT_INFO_3W) == 24 && offsetof(PORT_INFO_3W, pszStatus) == 8 &&
              offsetof(PORT_INFO_3W, dwSeverity) == 16);

// ---- Bidi request and response containers ----
typedef struct _BINARY_CONTAINER {
  // The number of bytes at pData. The bytes are not part of the record, so copying the record
  // copies only the pointer.
  DWORD cbBuf;
  LPBYTE pData;
} BINARY_CONTAINER, *PBINARY_CONTAINER;

typedef struct _BIDI_DATA {
  // Says which member of the union is in use; reading another one reinterprets its bytes, and for
  // sData or biData would follow a meaningless pointer.
  DWORD dwBidiType;
  // Takes 16 bytes, the size of its largest member biData, so a BIDI_DATA is 24 bytes even when it
  // carries one BOOL.
  union {
    BOOL bData;
    LONG iData;
    LPWSTR sData;
    FLOAT fData;
    BINARY_CONTAINER biData;
  } u;
} BIDI_DATA, *PBIDI_DATA, *LPBIDI_DATA;

typedef struct _BIDI_REQUEST_DATA {
  DWORD dwReqNumber;
  LPWSTR pSchema;
  BIDI_DATA data;
} BIDI_REQUEST_DATA, *PBIDI_REQUEST_DATA, *LPBIDI_REQUEST_DATA;

typedef struct _BIDI_REQUEST_CONTAINER {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  // The first of Count entries lying one after another in the same block. The space needed is the
  // offset of aData plus Count entries: for three, 16 + 3 * 40 = 136 bytes, not sizeof, which
  // covers exactly one.
  BIDI_REQUEST_DATA aData[1];
} BIDI_REQUEST_CONTAINER, *PBIDI_REQUEST_CONTAINER, *LPBIDI_REQUEST_CONTAINER;

typedef struct _BIDI_RESPONSE_DATA {
  // Fills the place that is dwReqNumber in a request, so the request number moves to offset 4.
  // Both records are 40 bytes with pSchema at 8, yet one cannot be read as the other.
  DWORD dwResult;
  DWORD dwReqNumber;
  LPWSTR pSchema;
  BIDI_DATA data;
} BIDI_RESPONSE_DATA, *PBIDI_RESPONSE_DATA, *LPBIDI_RESPONSE_DATA;

typedef struct _BIDI_RESPONSE_CONTAINER {
  DWORD Version;
  DWORD Flags;
  DWORD Count;
  // Sized like the request's array: 16 bytes of header plus 40 for each of Count entries.
  BIDI_RESPONSE_DATA aData[1];
} BIDI_RESPONSE_CONTAINER, *PBIDI_RESPONSE_CONTAINER, *LPBIDI_RESPONSE_CONTAINER;

static_assert(sizeof(BINARY_CONTAINER) == 16 && offsetof(BINARY_CONTAINER, pData) == 8);
static_assert(sizeof(BIDI_DATA) == 24 && offsetof(BIDI_DATA, u) == 8);
static_assert(sizeof(BIDI_REQUEST_DATA) == 40 && offsetof(BIDI_REQUEST_DATA, data) == 16);
static_assert(sizeof(BIDI_REQUEST_CONTAINER) == 56 && offsetof(BIDI_REQUEST_CONTAINER, aData) == 16);
static_assert(sizeof(BIDI_RESPONSE_DATA) == 40 && offsetof(BIDI_RESPONSE_DATA, pSchema) == 8 &&
              offsetof(BIDI_RESPONSE_DATA, data) == 16);
static_assert(sizeof(BIDI_RESPONSE_CONTAINER) == 56 && offsetof(BIDI_RESPONSE_CONTAINER, aData) == 16);

// Power events handed to PowerEvent; the monitors here only pass the pointer along.
struct _POWERBROADCAST_SETTING;
typedef struct _POWERBROADCAST_SETTING POWERBROADCAST_SETTING, *PPOWERBROADCAST_SETTING;

// ---- Registry calls the spooler hands a monitor, working under the monitor's own key ----
typedef HANDLE HKEYMONITOR;

// A table of ten functions after cbSize and its padding: 8 + 10 * 8 = 88 bytes. Monitors find the
// functions by position, so the order cannot change.
typedef struct _MONITORREG {
  DWORD cbSize;
  // Like the rest of the table it takes the spooler handle from MONITORINIT as its last argument
  // and returns the error code itself, with 0 for success, so the last error is not the place to
  // look.
  LONG(WINAPI* fpCreateKey)(HKEYMONITOR hcKey, LPCWSTR pszSubKey, DWORD dwOptions, REGSAM samDesired,
                            PSECURITY_ATTRIBUTES pSecurityAttributes, HKEYMONITOR* phckResult,
                            PDWORD pdwDisposition, HANDLE hSpooler);
  LONG(WINAPI* fpOpenKey)(HKEYMONITOR hcKey, LPCWSTR pszSubKey, REGSAM samDesired, HKEYMONITOR* phkResult,
                          HANDLE hSpooler);
  LONG(WINAPI* fpCloseKey)(HKEYMONITOR hcKey, HANDLE hSpooler);
  LONG(WINAPI* fpDeleteKey)(HKEYMONITOR hcKey, LPCWSTR pszSubKey, HANDLE hSpooler);
  // For enumeration the caller raises dwIndex from 0 until the call reports that no items are
  // left. pcchName counts characters, not bytes.
  LONG(WINAPI* fpEnumKey)(HKEYMONITOR hcKey, DWORD dwIndex, LPWSTR pszName, PDWORD pcchName,
                          PFILETIME pftLastWriteTime, HANDLE hSpooler);
  LONG(WINAPI* fpQueryInfoKey)(HKEYMONITOR hcKey, PDWORD pcSubKeys, PDWORD pcbKey, PDWORD pcValues,
                               PDWORD pcbValue, PDWORD pcbData, PDWORD pcbSecurityDescriptor,
                               PFILETIME pftLastWriteTime, HANDLE hSpooler);
  // cbData counts bytes, and for a string includes the terminating null: "RAW" is four 16-bit
  // units, so 8.
  LONG(WINAPI* fpSetValue)(HKEYMONITOR hcKey, LPCWSTR pszValue, DWORD dwType, const BYTE* pData, DWORD cbData,
                           HANDLE hSpooler);
  LONG(WINAPI* fpDeleteValue)(HKEYMONITOR hcKey, LPCWSTR pszValue, HANDLE hSpooler);
  LONG(WINAPI* fpEnumValue)(HKEYMONITOR hcKey, DWORD dwIndex, LPWSTR pszValue, PDWORD pcbValue, PDWORD pType,
                            PBYTE pData, PDWORD pcbData, HANDLE hSpooler);
  LONG(WINAPI* fpQueryValue)(HKEYMONITOR hcKey, LPCWSTR pszValue, PDWORD pType, PBYTE pData, PDWORD pcbData,
                             HANDLE hSpooler);
} MONITORREG, *PMONITORREG;
static_assert(sizeof(MONITORREG) == 88 && offsetof(MONITORREG, fpCreateKey) == 8 &&
              offsetof(MONITORREG, fpQueryValue) == 80);

// The three fields after cbSize belong together: a monitor calls through pMonitorReg, starting at
// hckRegistryRoot as the key and passing hSpooler last.
typedef struct _MONITORINIT {
  DWORD cbSize;
  HANDLE hSpooler;
  HKEYMONITOR hckRegistryRoot;
  PMONITORREG pMonitorReg;
  BOOL bLocal;
  LPCWSTR pszServerName;
} MONITORINIT, *PMONITORINIT;
static_assert(sizeof(MONITORINIT) == 48 && offsetof(MONITORINIT, hSpooler) == 8 &&
              offsetof(MONITORINIT, hckRegistryRoot) == 16 && offsetof(MONITORINIT, pMonitorReg) == 24 &&
              offsetof(MONITORINIT, bLocal) == 32 && offsetof(MONITORINIT, pszServerName) == 40);

// ---- The monitor's function table ----
typedef struct _MONITOR2 {
  // The size of the table as its maker knows it, by which a reader can tell which of the later
  // entries are there. In full it is 8 + 22 * 8 = 184 bytes.
  DWORD cbSize;
  // Follows the usual two-call pattern: with too small a buffer it fails and sets pcbNeeded, and
  // the caller tries again with that much room.
  BOOL(WINAPI* pfnEnumPorts)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf,
                             LPDWORD pcbNeeded, LPDWORD pcReturned);
  // The handle stored in pHandle is the hPort of the document, read, write and close calls below,
  // unlike the hMonitor that stands for the whole monitor.
  BOOL(WINAPI* pfnOpenPort)(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle);
  // The form for a language monitor, which sits on top of a port monitor: it receives that
  // monitor's open port and its function table, through which it passes the data on.
  BOOL(WINAPI* pfnOpenPortEx)(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName,
                              PHANDLE pHandle, struct _MONITOR2* pMonitor2);
  // Opens a job on a port that is already open; the writes follow, then pfnEndDocPort, and
  // pfnClosePort only after the last job.
  BOOL(WINAPI* pfnStartDocPort)(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo);
  // Success does not mean that everything was taken: pcbWritten says how much was, and the caller
  // sends the rest again from there.
  BOOL(WINAPI* pfnWritePort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten);
  BOOL(WINAPI* pfnReadPort)(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead);
  BOOL(WINAPI* pfnEndDocPort)(HANDLE hPort);
  BOOL(WINAPI* pfnClosePort)(HANDLE hPort);
  BOOL(WINAPI* pfnAddPort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
  BOOL(WINAPI* pfnAddPortEx)(HANDLE hMonitor, LPWSTR pName, DWORD Level, LPBYTE lpBuffer, LPWSTR lpMonitorName);
  BOOL(WINAPI* pfnConfigurePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL(WINAPI* pfnDeletePort)(HANDLE hMonitor, LPWSTR pName, HWND hWnd, LPWSTR pPortName);
  BOOL(WINAPI* pfnGetPrinterDataFromPort)(HANDLE hPort, DWORD ControlID, LPWSTR pValueName, LPWSTR lpInBuffer,
                                          DWORD cbInBuffer, LPWSTR lpOutBuffer, DWORD cbOutBuffer,
                                          LPDWORD lpcbReturned);
  BOOL(WINAPI* pfnSetPortTimeOuts)(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD reserved);
  // Starts a separate kind of session: the handle in phXcv goes to pfnXcvDataPort and ends with
  // pfnXcvClosePort, not with pfnClosePort.
  BOOL(WINAPI* pfnXcvOpenPort)(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv);
  // Returns a Windows error code, so 0 is success here, the opposite of the BOOL entries around
  // it.
  DWORD(WINAPI* pfnXcvDataPort)(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded);
  BOOL(WINAPI* pfnXcvClosePort)(HANDLE hXcv);
  VOID(WINAPI* pfnShutdown)(HANDLE hMonitor);
  // Also returns an error code. The answer comes back through a pointer to a pointer, so the
  // monitor supplies the container and the caller does not have to guess its size.
  DWORD(WINAPI* pfnSendRecvBidiDataFromPort)(HANDLE hPort, DWORD dwAccessBit, LPCWSTR pAction,
                                             PBIDI_REQUEST_CONTAINER pReqData,
                                             PBIDI_RESPONSE_CONTAINER* ppResData);
  // ppszPorts is an array of cPorts port names; the count, not a closing null entry, gives its
  // end.
  DWORD(WINAPI* pfnNotifyUsedPorts)(HANDLE hMonitor, DWORD cPorts, PCWSTR* ppszPorts);
  DWORD(WINAPI* pfnNotifyUnusedPorts)(HANDLE hMonitor, DWORD cPorts, PCWSTR* ppszPorts);
  DWORD(WINAPI* pfnPowerEvent)(HANDLE hMonitor, DWORD event, POWERBROADCAST_SETTING* pSettings);
} MONITOR2, *PMONITOR2, *LPMONITOR2;
static_assert(sizeof(MONITOR2) == 184 && offsetof(MONITOR2, pfnEnumPorts) == 8 &&
              offsetof(MONITOR2, pfnOpenPortEx) == 24 && offsetof(MONITOR2, pfnWritePort) == 40 &&
              offsetof(MONITOR2, pfnClosePort) == 64 && offsetof(MONITOR2, pfnGetPrinterDataFromPort) == 104 &&
              offsetof(MONITOR2, pfnXcvOpenPort) == 120 && offsetof(MONITOR2, pfnShutdown) == 144 &&
              offsetof(MONITOR2, pfnSendRecvBidiDataFromPort) == 152 && offsetof(MONITOR2, pfnPowerEvent) == 176);

// The entry point every monitor library exports.
typedef LPMONITOR2(WINAPI* PFN_InitializePrintMonitor2)(PMONITORINIT pMonitorInit, PHANDLE phMonitor);
// Returns the function table and stores in phMonitor the handle that the spooler then gives as
// hMonitor to the table's calls. The table has to stay valid for as long as the monitor is in use;
// null means the start-up failed.
DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor);
