// The service control manager: service configuration, start and control, and the service program's side
// (control dispatcher, control handler, status reports).
#pragma once
#include "winerror.h"
#include "winnt.h"

// Returned for another computer's service manager.
#ifndef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE 1722
#endif
// A service program's dispatcher table or handler names a service the program was not started for.
#ifndef ERROR_SERVICE_NOT_IN_EXE
#define ERROR_SERVICE_NOT_IN_EXE 1083
#endif

// ---- Database names ----
#define SERVICES_ACTIVE_DATABASEW u"ServicesActive"
#define SERVICES_FAILED_DATABASEW u"ServicesFailed"
// A single char16_t, not a string like the database names, so it cannot be joined to a literal by
// adjacency. On Windows it prefixes a name in a dependency list to mark a load-order group instead
// of a service.
#define SC_GROUP_IDENTIFIERW u'+'

// ---- Service manager access rights ----
#define SC_MANAGER_CONNECT 0x0001u
#define SC_MANAGER_CREATE_SERVICE 0x0002u
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004u
#define SC_MANAGER_LOCK 0x0008u
#define SC_MANAGER_QUERY_LOCK_STATUS 0x0010u
#define SC_MANAGER_MODIFY_BOOT_CONFIG 0x0020u
// The six specific rights fill bits 0 to 5 (0x3F); with STANDARD_RIGHTS_REQUIRED (0xF0000) the
// mask is 0xF003F. These bits share values with the service rights below, so a mask has meaning
// only for the kind of handle it is requested for.
#define SC_MANAGER_ALL_ACCESS                                                                                 \
  (STANDARD_RIGHTS_REQUIRED | SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_ENUMERATE_SERVICE | \
   SC_MANAGER_LOCK | SC_MANAGER_QUERY_LOCK_STATUS | SC_MANAGER_MODIFY_BOOT_CONFIG)

// ---- Service access rights ----
#define SERVICE_QUERY_CONFIG 0x0001u
#define SERVICE_CHANGE_CONFIG 0x0002u
#define SERVICE_QUERY_STATUS 0x0004u
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008u
#define SERVICE_START 0x0010u
#define SERVICE_STOP 0x0020u
#define SERVICE_PAUSE_CONTINUE 0x0040u
#define SERVICE_INTERROGATE 0x0080u
#define SERVICE_USER_DEFINED_CONTROL 0x0100u
// Nine specific rights, bits 0 to 8 (0x1FF), plus the standard rights give 0xF01FF.
#define SERVICE_ALL_ACCESS                                                                                      \
  (STANDARD_RIGHTS_REQUIRED | SERVICE_QUERY_CONFIG | SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS |             \
   SERVICE_ENUMERATE_DEPENDENTS | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_INTERROGATE | \
   SERVICE_USER_DEFINED_CONTROL)

// ---- Service types ----
#define SERVICE_KERNEL_DRIVER 0x00000001u
#define SERVICE_FILE_SYSTEM_DRIVER 0x00000002u
#define SERVICE_ADAPTER 0x00000004u
#define SERVICE_RECOGNIZER_DRIVER 0x00000008u
// 0x1 | 0x2 | 0x8 = 0xB. SERVICE_ADAPTER (0x4) is not part of it, so a filter built from this mask
// passes over adapters.
#define SERVICE_DRIVER (SERVICE_KERNEL_DRIVER | SERVICE_FILE_SYSTEM_DRIVER | SERVICE_RECOGNIZER_DRIVER)
#define SERVICE_WIN32_OWN_PROCESS 0x00000010u
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020u
#define SERVICE_WIN32 (SERVICE_WIN32_OWN_PROCESS | SERVICE_WIN32_SHARE_PROCESS)
// A modifier added to one of the Win32 types, for example 0x10 | 0x100 = 0x110. Test a service
// type with a mask, because comparing it for equality with SERVICE_WIN32_OWN_PROCESS fails once
// this bit is set.
#define SERVICE_INTERACTIVE_PROCESS 0x00000100u
#define SERVICE_TYPE_ALL (SERVICE_WIN32 | SERVICE_ADAPTER | SERVICE_DRIVER | SERVICE_INTERACTIVE_PROCESS)

// ---- Start types and error control ----
#define SERVICE_BOOT_START 0x00000000u
#define SERVICE_SYSTEM_START 0x00000001u
#define SERVICE_AUTO_START 0x00000002u
#define SERVICE_DEMAND_START 0x00000003u
// Start types are consecutive numbers, not bits, so compare them whole. Zero is a real choice
// (SERVICE_BOOT_START), so a zeroed field does not mean unset.
#define SERVICE_DISABLED 0x00000004u
#define SERVICE_ERROR_IGNORE 0x00000000u
#define SERVICE_ERROR_NORMAL 0x00000001u
#define SERVICE_ERROR_SEVERE 0x00000002u
#define SERVICE_ERROR_CRITICAL 0x00000003u
// All ones, because zero is already taken by both SERVICE_BOOT_START and SERVICE_ERROR_IGNORE and
// so could not stand for leaving a setting as it is.
#define SERVICE_NO_CHANGE 0xFFFFFFFFu

// ---- Current states ----
#define SERVICE_STOPPED 0x00000001u
#define SERVICE_START_PENDING 0x00000002u
// States are numbers, not flags: this 3 equals SERVICE_STOPPED | SERVICE_START_PENDING, so a bit
// test would confuse them.
#define SERVICE_STOP_PENDING 0x00000003u
#define SERVICE_RUNNING 0x00000004u
#define SERVICE_CONTINUE_PENDING 0x00000005u
#define SERVICE_PAUSE_PENDING 0x00000006u
#define SERVICE_PAUSED 0x00000007u

// ---- Enumeration state filter ----
#define SERVICE_ACTIVE 0x00000001u
// Filter bits are a different number space from the states: a stopped service has state 1 but is
// selected by this 2, while 1 as a filter means SERVICE_ACTIVE.
#define SERVICE_INACTIVE 0x00000002u
#define SERVICE_STATE_ALL (SERVICE_ACTIVE | SERVICE_INACTIVE)

// ---- Controls ----
#define SERVICE_CONTROL_STOP 0x00000001u
#define SERVICE_CONTROL_PAUSE 0x00000002u
#define SERVICE_CONTROL_CONTINUE 0x00000003u
// Has no SERVICE_ACCEPT_* bit: on Windows a handler must be ready for it whatever it has reported
// as accepted.
#define SERVICE_CONTROL_INTERROGATE 0x00000004u
#define SERVICE_CONTROL_SHUTDOWN 0x00000005u
#define SERVICE_CONTROL_PARAMCHANGE 0x00000006u
#define SERVICE_CONTROL_NETBINDADD 0x00000007u
#define SERVICE_CONTROL_NETBINDREMOVE 0x00000008u
#define SERVICE_CONTROL_NETBINDENABLE 0x00000009u
#define SERVICE_CONTROL_NETBINDDISABLE 0x0000000Au
#define SERVICE_CONTROL_DEVICEEVENT 0x0000000Bu
#define SERVICE_CONTROL_HARDWAREPROFILECHANGE 0x0000000Cu
#define SERVICE_CONTROL_POWEREVENT 0x0000000Du
#define SERVICE_CONTROL_SESSIONCHANGE 0x0000000Eu
#define SERVICE_CONTROL_PRESHUTDOWN 0x0000000Fu
#define SERVICE_CONTROL_TIMECHANGE 0x00000010u
#define SERVICE_CONTROL_TRIGGEREVENT 0x00000020u

// ---- Controls accepted ----
#define SERVICE_ACCEPT_STOP 0x00000001u
// Accept values are bits and do not equal the control codes. This one bit covers two controls,
// SERVICE_CONTROL_PAUSE (2) and SERVICE_CONTROL_CONTINUE (3).
#define SERVICE_ACCEPT_PAUSE_CONTINUE 0x00000002u
#define SERVICE_ACCEPT_SHUTDOWN 0x00000004u
#define SERVICE_ACCEPT_PARAMCHANGE 0x00000008u
// One bit for the four network binding controls, codes 7 to 10.
#define SERVICE_ACCEPT_NETBINDCHANGE 0x00000010u
#define SERVICE_ACCEPT_HARDWAREPROFILECHANGE 0x00000020u
#define SERVICE_ACCEPT_POWEREVENT 0x00000040u
#define SERVICE_ACCEPT_SESSIONCHANGE 0x00000080u
#define SERVICE_ACCEPT_PRESHUTDOWN 0x00000100u
#define SERVICE_ACCEPT_TIMECHANGE 0x00000200u
#define SERVICE_ACCEPT_TRIGGEREVENT 0x00000400u

// ---- Service flags (SERVICE_STATUS_PROCESS) ----
#define SERVICE_RUNS_IN_SYSTEM_PROCESS 0x00000001u

// ---- ChangeServiceConfig2 / QueryServiceConfig2 levels ----
#define SERVICE_CONFIG_DESCRIPTION 1u
#define SERVICE_CONFIG_FAILURE_ACTIONS 2u
#define SERVICE_CONFIG_DELAYED_AUTO_START_INFO 3u
#define SERVICE_CONFIG_FAILURE_ACTIONS_FLAG 4u
#define SERVICE_CONFIG_SERVICE_SID_INFO 5u
#define SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO 6u
#define SERVICE_CONFIG_PRESHUTDOWN_INFO 7u

#define SERVICE_SID_TYPE_NONE 0x00000000u
#define SERVICE_SID_TYPE_UNRESTRICTED 0x00000001u
// Evaluates to 3, so testing the SERVICE_SID_TYPE_UNRESTRICTED bit succeeds for both types;
// compare the whole value to tell them apart.
#define SERVICE_SID_TYPE_RESTRICTED (0x00000002u | SERVICE_SID_TYPE_UNRESTRICTED)

// ---- Handles and callbacks ----
DECLARE_HANDLE(SC_HANDLE);
typedef SC_HANDLE* LPSC_HANDLE;
DECLARE_HANDLE(SERVICE_STATUS_HANDLE);

typedef void(WINAPI* LPSERVICE_MAIN_FUNCTIONW)(DWORD dwNumServicesArgs, LPWSTR* lpServiceArgVectors);
typedef void(WINAPI* LPHANDLER_FUNCTION)(DWORD dwControl);
// Unlike the plain handler, this form receives an event type, event data and the context given at
// registration, so controls that carry details, such as power or session changes, need it.
typedef DWORD(WINAPI* LPHANDLER_FUNCTION_EX)(DWORD dwControl, DWORD dwEventType, LPVOID lpEventData, LPVOID lpContext);

typedef enum _SC_STATUS_TYPE { SC_STATUS_PROCESS_INFO = 0 } SC_STATUS_TYPE;
typedef enum _SC_ENUM_TYPE { SC_ENUM_PROCESS_INFO = 0 } SC_ENUM_TYPE;

// ---- Records ----
typedef struct _SERVICE_STATUS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  // A combination of SERVICE_ACCEPT_* bits, not control codes.
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  // On Windows this counts only when dwWin32ExitCode is ERROR_SERVICE_SPECIFIC_ERROR.
  DWORD dwServiceSpecificExitCode;
  // Raised by the service during a long pending operation to show progress; dwWaitHint is the
  // estimated time in milliseconds until the next update.
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;
static_assert(sizeof(SERVICE_STATUS) == 28, "SERVICE_STATUS layout");

// The first seven fields repeat SERVICE_STATUS in the same order; keep the two in step when
// changing either.
typedef struct _SERVICE_STATUS_PROCESS {
  DWORD dwServiceType;
  DWORD dwCurrentState;
  DWORD dwControlsAccepted;
  DWORD dwWin32ExitCode;
  DWORD dwServiceSpecificExitCode;
  DWORD dwCheckPoint;
  DWORD dwWaitHint;
  DWORD dwProcessId;
  DWORD dwServiceFlags;
} SERVICE_STATUS_PROCESS, *LPSERVICE_STATUS_PROCESS;
static_assert(sizeof(SERVICE_STATUS_PROCESS) == 36, "SERVICE_STATUS_PROCESS layout");

typedef struct _ENUM_SERVICE_STATUSW {
  LPWSTR lpServiceName;
  LPWSTR lpDisplayName;
  SERVICE_STATUS ServiceStatus;
} ENUM_SERVICE_STATUSW, *LPENUM_SERVICE_STATUSW;
// Two 8-byte pointers and the 28-byte status make 44, padded to 48 so that the pointers of the
// next array element stay aligned. The check holds only with 64-bit pointers.
static_assert(sizeof(ENUM_SERVICE_STATUSW) == 48, "ENUM_SERVICE_STATUSW layout");

typedef struct _ENUM_SERVICE_STATUS_PROCESSW {
  LPWSTR lpServiceName;
  LPWSTR lpDisplayName;
  SERVICE_STATUS_PROCESS ServiceStatusProcess;
} ENUM_SERVICE_STATUS_PROCESSW, *LPENUM_SERVICE_STATUS_PROCESSW;
// 16 bytes of pointers plus 36 of status make 52, padded to 56.
static_assert(sizeof(ENUM_SERVICE_STATUS_PROCESSW) == 56, "ENUM_SERVICE_STATUS_PROCESSW layout");

typedef struct _QUERY_SERVICE_CONFIGW {
  DWORD dwServiceType;
  DWORD dwStartType;
  DWORD dwErrorControl;
  LPWSTR lpBinaryPathName;
  LPWSTR lpLoadOrderGroup;
  DWORD dwTagId;
  // A double-null-terminated list, like the privilege list below; group names in it start with
  // SC_GROUP_IDENTIFIERW.
  LPWSTR lpDependencies;
  LPWSTR lpServiceStartName;
  LPWSTR lpDisplayName;
} QUERY_SERVICE_CONFIGW, *LPQUERY_SERVICE_CONFIGW;
// Four bytes of padding follow dwErrorControl and four more follow dwTagId, each before a pointer:
// 16 + 16 + 8 + 24 = 64.
static_assert(sizeof(QUERY_SERVICE_CONFIGW) == 64, "QUERY_SERVICE_CONFIGW layout");

// The dispatcher takes no count, so the table must end with an entry whose two members are NULL.
typedef struct _SERVICE_TABLE_ENTRYW {
  LPWSTR lpServiceName;
  LPSERVICE_MAIN_FUNCTIONW lpServiceProc;
} SERVICE_TABLE_ENTRYW, *LPSERVICE_TABLE_ENTRYW;

typedef struct _SERVICE_DESCRIPTIONW {
  LPWSTR lpDescription;
} SERVICE_DESCRIPTIONW, *LPSERVICE_DESCRIPTIONW;

typedef struct _SERVICE_REQUIRED_PRIVILEGES_INFOW {
  LPWSTR pmszRequiredPrivileges;  // double-null-terminated list of privilege names
} SERVICE_REQUIRED_PRIVILEGES_INFOW, *LPSERVICE_REQUIRED_PRIVILEGES_INFOW;

typedef struct _SERVICE_SID_INFO {
  DWORD dwServiceSidType;
} SERVICE_SID_INFO, *LPSERVICE_SID_INFO;

typedef struct _SERVICE_DELAYED_AUTO_START_INFO {
  BOOL fDelayedAutostart;
} SERVICE_DELAYED_AUTO_START_INFO, *LPSERVICE_DELAYED_AUTO_START_INFO;

// ---- Service control manager ----
WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName, DWORD dwDesiredAccess);
// Takes manager handles and service handles alike, since both are SC_HANDLE; each successful open
// or create needs its own close.
WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject);
WINBASEAPI SC_HANDLE WINAPI CreateServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, LPCWSTR lpDisplayName,
                                           DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType,
                                           DWORD dwErrorControl, LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                           LPDWORD lpdwTagId, LPCWSTR lpDependencies, LPCWSTR lpServiceStartName,
                                           LPCWSTR lpPassword);
WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName, DWORD dwDesiredAccess);
WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCWSTR* lpServiceArgVectors);
// On Windows, success means the control was delivered, not that the new state is reached: a stop
// may still report SERVICE_STOP_PENDING, so callers poll the status.
WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus);
WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
WINBASEAPI BOOL WINAPI QueryServiceStatusEx(SC_HANDLE hService, SC_STATUS_TYPE InfoLevel, LPBYTE lpBuffer,
                                            DWORD cbBufSize, LPDWORD pcbBytesNeeded);
// On Windows this marks the service for deletion; its entry goes once it has stopped and all open
// handles to it are closed.
WINBASEAPI BOOL WINAPI DeleteService(SC_HANDLE hService);
// lpInfo is untyped, so the level alone decides how it is read: SERVICE_CONFIG_DESCRIPTION goes
// with SERVICE_DESCRIPTIONW, for instance. The compiler does not catch a mismatch.
WINBASEAPI BOOL WINAPI ChangeServiceConfig2W(SC_HANDLE hService, DWORD dwInfoLevel, LPVOID lpInfo);
WINBASEAPI BOOL WINAPI QueryServiceConfig2W(SC_HANDLE hService, DWORD dwInfoLevel, LPBYTE lpBuffer, DWORD cbBufSize,
                                            LPDWORD pcbBytesNeeded);
// The strings share the caller's buffer with the record, so 64 bytes are not enough. Ask for the
// size first, then allocate, and keep the buffer while the pointers are in use.
WINBASEAPI BOOL WINAPI QueryServiceConfigW(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGW lpServiceConfig, DWORD cbBufSize,
                                           LPDWORD pcbBytesNeeded);
// Set *lpResumeHandle to 0 for the first call; when the buffer is too small for the full list,
// pass the returned value back to continue.
WINBASEAPI BOOL WINAPI EnumServicesStatusW(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                                           LPENUM_SERVICE_STATUSW lpServices, DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                           LPDWORD lpServicesReturned, LPDWORD lpResumeHandle);
// Has no resume handle, so a list that does not fit must be read again with a larger buffer.
WINBASEAPI BOOL WINAPI EnumDependentServicesW(SC_HANDLE hService, DWORD dwServiceState,
                                              LPENUM_SERVICE_STATUSW lpServices, DWORD cbBufSize,
                                              LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned);

// ---- Service program side ----
WINBASEAPI BOOL WINAPI StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* lpServiceStartTable);
WINBASEAPI SERVICE_STATUS_HANDLE WINAPI RegisterServiceCtrlHandlerW(LPCWSTR lpServiceName,
                                                                    LPHANDLER_FUNCTION lpHandlerProc);
WINBASEAPI SERVICE_STATUS_HANDLE WINAPI RegisterServiceCtrlHandlerExW(LPCWSTR lpServiceName,
                                                                      LPHANDLER_FUNCTION_EX lpHandlerProc,
                                                                      LPVOID lpContext);
// Needs the handle returned by either register function, so registration comes first in the
// service's main function.
WINBASEAPI BOOL WINAPI SetServiceStatus(SERVICE_STATUS_HANDLE hServiceStatus, LPSERVICE_STATUS lpServiceStatus);
