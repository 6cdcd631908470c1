// Terminal sessions: the sessions of the local server (machine.ini [sessions]), what is known of each,
// and messages put in front of the user of a session.
#pragma once
#include "winerror.h"
#include "winnt.h"

#define WTS_CURRENT_SERVER ((HANDLE)NULL)
#define WTS_CURRENT_SERVER_HANDLE ((HANDLE)NULL)
#define WTS_CURRENT_SERVER_NAME (NULL)
#define WTS_CURRENT_SESSION ((DWORD)-1)
#define WTS_ANY_SESSION ((DWORD)-2)

// WTSSendMessageW's response when it did not wait, and when nobody answered in time.
#define IDASYNC 32001
#ifndef IDTIMEOUT
#define IDTIMEOUT 32000
#endif

typedef enum _WTS_CONNECTSTATE_CLASS {
  WTSActive,
  WTSConnected,
  WTSConnectQuery,
  WTSShadow,
  WTSDisconnected,
  WTSIdle,
  WTSListen,
  WTSReset,
  WTSDown,
  WTSInit
} WTS_CONNECTSTATE_CLASS;

typedef struct _WTS_SESSION_INFOW {
  DWORD SessionId;
  LPWSTR pWinStationName;
  WTS_CONNECTSTATE_CLASS State;
} WTS_SESSION_INFOW, *PWTS_SESSION_INFOW;
static_assert(sizeof(WTS_SESSION_INFOW) == 24);
static_assert(offsetof(WTS_SESSION_INFOW, pWinStationName) == 8 && offsetof(WTS_SESSION_INFOW, State) == 16);

// int-sized as on Windows; callers may pass any value, which the functions refuse.
typedef enum _WTS_INFO_CLASS : int {
  WTSInitialProgram,
  WTSApplicationName,
  WTSWorkingDirectory,
  WTSOEMId,
  WTSSessionId,
  WTSUserName,
  WTSWinStationName,
  WTSDomainName,
  WTSConnectState,
  WTSClientBuildNumber,
  WTSClientName,
  WTSClientDirectory,
  WTSClientProductId,
  WTSClientHardwareId,
  WTSClientAddress,
  WTSClientDisplay,
  WTSClientProtocolType,
  WTSIdleTime,
  WTSLogonTime,
  WTSIncomingBytes,
  WTSOutgoingBytes,
  WTSIncomingFrames,
  WTSOutgoingFrames,
  WTSClientInfo,
  WTSSessionInfo,
  WTSSessionInfoEx,
  WTSConfigInfo,
  WTSValidationInfo,
  WTSSessionAddressV4,
  WTSIsRemoteSession
} WTS_INFO_CLASS;

// Only the local server (WTS_CURRENT_SERVER_HANDLE) is known; Reserved must be 0 and Version 1. The
// array comes from winplat and goes back with WTSFreeMemory.
WINBASEAPI BOOL WINAPI WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version,
                                             PWTS_SESSION_INFOW* ppSessionInfo, DWORD* pCount);
// Strings come back terminated, numbers as DWORD (USHORT for the product id and protocol type);
// pBytesReturned counts the terminator. Free with WTSFreeMemory.
WINBASEAPI BOOL WINAPI WTSQuerySessionInformationW(HANDLE hServer, DWORD SessionId, WTS_INFO_CLASS WTSInfoClass,
                                                   LPWSTR* ppBuffer, DWORD* pBytesReturned);
// Title and message lengths are in bytes; Style is a message-box style, Timeout in seconds (0: wait
// without limit). bWait FALSE answers IDASYNC at once; no answer in time gives IDTIMEOUT. A session that
// does not exist or has nobody at its desktop fails with ERROR_FILE_NOT_FOUND.
WINBASEAPI BOOL WINAPI WTSSendMessageW(HANDLE hServer, DWORD SessionId, LPWSTR pTitle, DWORD TitleLength,
                                       LPWSTR pMessage, DWORD MessageLength, DWORD Style, DWORD Timeout,
                                       DWORD* pResponse, BOOL bWait);
WINBASEAPI void WINAPI WTSFreeMemory(PVOID pMemory);

// The session attached to the physical console (WinStationName "Console"), 0xFFFFFFFF when none is.
WINBASEAPI DWORD WINAPI WTSGetActiveConsoleSessionId(void);
// The session of a process of this machine; ERROR_INVALID_PARAMETER for a process that does not exist.
WINBASEAPI BOOL WINAPI ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId);

// The primary token of the user logged on to the session (machine.ini sessions). Only a caller running as
// SYSTEM (ERROR_PRIVILEGE_NOT_HELD else); a session without a user: ERROR_NO_TOKEN; a session that does
// not exist: ERROR_FILE_NOT_FOUND.
WINBASEAPI BOOL WINAPI WTSQueryUserToken(ULONG SessionId, PHANDLE phToken);
