// The print spooler client API: printers, drivers, ports, printer data and jobs.
#pragma once
#include "winnt.h"
#include "winerror.h"
#include "wingdi.h"
#include "winplat/api/time.h"

// A repeated typedef is accepted in C++ and C11 as long as it names the same type, so one source
// file may see both this line and the platform's own declaration. If either one changed to a
// different type, such a file would stop compiling.
typedef PVOID PSECURITY_DESCRIPTOR;  // as the platform types declare it

// Spooler error codes the platform error list does not carry yet.
#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63
#endif
#ifndef RPC_X_NULL_REF_POINTER
// winerror.h is included above, so a value it defines takes precedence and this one is a fallback.
#define RPC_X_NULL_REF_POINTER 1780
#endif
#ifndef ERROR_UNKNOWN_PRINT_MONITOR
#define ERROR_UNKNOWN_PRINT_MONITOR 3000
#endif

// ---- Access rights ----
#define SERVER_ACCESS_ADMINISTER 0x00000001u
#define SERVER_ACCESS_ENUMERATE 0x00000002u
// Servers (0x1, 0x2), printers (0x4, 0x8, 0x40) and jobs (0x10, 0x20) share one range of
// object-specific bits without overlap. A new right needs an unused bit rather than a fresh start
// at 1 for its kind.
#define PRINTER_ACCESS_ADMINISTER 0x00000004u
#define PRINTER_ACCESS_USE 0x00000008u
#define JOB_ACCESS_ADMINISTER 0x00000010u
#define JOB_ACCESS_READ 0x00000020u
// This bit is not part of PRINTER_ALL_ACCESS below, so a caller that wants it has to add it
// explicitly.
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040u
// STANDARD_RIGHTS_REQUIRED is 0x000F0000, so this comes to 0x000F0003; the printer and job forms
// below come to 0x000F000C and 0x000F0030.
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define SERVER_WRITE (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_EXECUTE (STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
// Unlike SERVER_WRITE and JOB_WRITE, this mask does not contain the administer bit of its kind.
// The standard read, write and execute rights are the same bit, 0x00020000, so PRINTER_READ,
// PRINTER_WRITE and PRINTER_EXECUTE all equal 0x00020008; changing a printer's settings calls for
// PRINTER_ACCESS_ADMINISTER.
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)
#define JOB_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | JOB_ACCESS_ADMINISTER | JOB_ACCESS_READ)
#define JOB_READ (STANDARD_RIGHTS_READ | JOB_ACCESS_READ)
#define JOB_WRITE (STANDARD_RIGHTS_WRITE | JOB_ACCESS_ADMINISTER)
#define JOB_EXECUTE (STANDARD_RIGHTS_EXECUTE | JOB_ACCESS_ADMINISTER)

// ---- Printer attributes, status and control ----
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020u
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040u
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080u
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100u
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200u
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400u
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800u
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000u
#define PRINTER_ATTRIBUTE_FAX 0x00004000u
#define PRINTER_ATTRIBUTE_TS 0x00008000u
// The value 0x00010000 has no name in this list. Code that edits Attributes should set or clear
// single bits and carry the others over, so that bits it does not know survive.
#define PRINTER_ATTRIBUTE_PUSHED_USER 0x00020000u
#define PRINTER_ATTRIBUTE_PUSHED_MACHINE 0x00040000u
#define PRINTER_ATTRIBUTE_MACHINE 0x00080000u
#define PRINTER_ATTRIBUTE_FRIENDLY_NAME 0x00100000u
#define PRINTER_ATTRIBUTE_TS_GENERIC_DRIVER 0x00200000u
#define PRINTER_ATTRIBUTE_PER_USER 0x00400000u
#define PRINTER_ATTRIBUTE_ENTERPRISE_CLOUD 0x00800000u

// Status values are bits that can be set together: 0x00020400 means printing with toner low. Test
// them with &, because == misses a state as soon as a second bit is set. Zero means that no
// condition is reported.
#define PRINTER_STATUS_PAUSED 0x00000001u
#define PRINTER_STATUS_ERROR 0x00000002u
#define PRINTER_STATUS_PENDING_DELETION 0x00000004u
#define PRINTER_STATUS_PAPER_JAM 0x00000008u
#define PRINTER_STATUS_PAPER_OUT 0x00000010u
#define PRINTER_STATUS_MANUAL_FEED 0x00000020u
#define PRINTER_STATUS_PAPER_PROBLEM 0x00000040u
#define PRINTER_STATUS_OFFLINE 0x00000080u
#define PRINTER_STATUS_IO_ACTIVE 0x00000100u
#define PRINTER_STATUS_BUSY 0x00000200u
#define PRINTER_STATUS_PRINTING 0x00000400u
#define PRINTER_STATUS_OUTPUT_BIN_FULL 0x00000800u
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000u
#define PRINTER_STATUS_WAITING 0x00002000u
#define PRINTER_STATUS_PROCESSING 0x00004000u
#define PRINTER_STATUS_INITIALIZING 0x00008000u
#define PRINTER_STATUS_WARMING_UP 0x00010000u
#define PRINTER_STATUS_TONER_LOW 0x00020000u
#define PRINTER_STATUS_NO_TONER 0x00040000u
#define PRINTER_STATUS_PAGE_PUNT 0x00080000u
#define PRINTER_STATUS_USER_INTERVENTION 0x00100000u
#define PRINTER_STATUS_OUT_OF_MEMORY 0x00200000u
#define PRINTER_STATUS_DOOR_OPEN 0x00400000u
#define PRINTER_STATUS_SERVER_UNKNOWN 0x00800000u
#define PRINTER_STATUS_POWER_SAVE 0x01000000u
#define PRINTER_STATUS_SERVER_OFFLINE 0x02000000u
#define PRINTER_STATUS_DRIVER_UPDATE_NEEDED 0x04000000u

// These are consecutive command numbers for the Command argument of SetPrinter, not bits.
// Combining them gives another command: PAUSE | RESUME is 3, which is PURGE.
#define PRINTER_CONTROL_PAUSE 1
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// Zero lies outside the valid range of 1 to 99 and stands for no priority. The default equals the
// minimum, so a job or printer left at the default ranks below one with a higher number.
#define NO_PRIORITY 0
#define MAX_PRIORITY 99
#define MIN_PRIORITY 1
#define DEF_PRIORITY 1

// ---- EnumPrinters flags ----
#define PRINTER_ENUM_DEFAULT 0x00000001u
#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
// The same bit as PRINTER_ENUM_CONNECTIONS, so the two names cannot be told apart in a flags
// value, and a switch with both as cases does not compile.
#define PRINTER_ENUM_FAVORITE 0x00000004u
#define PRINTER_ENUM_NAME 0x00000008u
#define PRINTER_ENUM_REMOTE 0x00000010u
#define PRINTER_ENUM_SHARED 0x00000020u
#define PRINTER_ENUM_NETWORK 0x00000040u
// From here on the flags describe an entry rather than select one: they come back in the Flags
// field of PRINTER_INFO_1, where a browser uses them to decide whether an entry can be opened
// further and which icon it gets.
#define PRINTER_ENUM_EXPAND 0x00004000u
#define PRINTER_ENUM_CONTAINER 0x00008000u
// The mask is the union of the eight icon bits below, 0x00010000 to 0x00800000. PRINTER_ENUM_HIDE
// is the next bit up and lies outside it, so masking out the icon leaves the hide flag intact.
#define PRINTER_ENUM_ICONMASK 0x00ff0000u
#define PRINTER_ENUM_ICON1 0x00010000u
#define PRINTER_ENUM_ICON2 0x00020000u
#define PRINTER_ENUM_ICON3 0x00040000u
#define PRINTER_ENUM_ICON4 0x00080000u
#define PRINTER_ENUM_ICON5 0x00100000u
#define PRINTER_ENUM_ICON6 0x00200000u
#define PRINTER_ENUM_ICON7 0x00400000u
#define PRINTER_ENUM_ICON8 0x00800000u
#define PRINTER_ENUM_HIDE 0x01000000u

// ---- Jobs ----
#define JOB_STATUS_PAUSED 0x00000001u
// Job status bits combine as printer status bits do, but their values differ: 0x10 is printing
// here and paper out in PRINTER_STATUS. A job that is printing on an empty tray can show 0x50.
#define JOB_STATUS_ERROR 0x00000002u
#define JOB_STATUS_DELETING 0x00000004u
#define JOB_STATUS_SPOOLING 0x00000008u
#define JOB_STATUS_PRINTING 0x00000010u
#define JOB_STATUS_OFFLINE 0x00000020u
#define JOB_STATUS_PAPEROUT 0x00000040u
#define JOB_STATUS_PRINTED 0x00000080u
#define JOB_STATUS_DELETED 0x00000100u
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200u
#define JOB_STATUS_USER_INTERVENTION 0x00000400u
#define JOB_STATUS_RESTART 0x00000800u
#define JOB_STATUS_COMPLETE 0x00001000u
#define JOB_STATUS_RETAINED 0x00002000u
#define JOB_STATUS_RENDERING_LOCALLY 0x00004000u

// Consecutive command numbers for the Command argument of SetJob; they must not be combined, since
// PAUSE | RESUME is 3, which is CANCEL.
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7
#define JOB_CONTROL_RETAIN 8
#define JOB_CONTROL_RELEASE 9

// Queue positions count from 1, which leaves 0 free to mean that SetJob should not move the job
// when it is given a whole job record.
#define JOB_POSITION_UNSPECIFIED 0

// ---- Drivers ----
#define APD_STRICT_UPGRADE 0x00000001u
// The two strict flags and the two copy flags that follow are alternatives, of which
// AddPrinterDriverEx expects one. The later flags modify that choice: APD_COPY_ALL_FILES |
// APD_COPY_FROM_DIRECTORY is 0x14.
#define APD_STRICT_DOWNGRADE 0x00000002u
#define APD_COPY_ALL_FILES 0x00000004u
#define APD_COPY_NEW_FILES 0x00000008u
#define APD_COPY_FROM_DIRECTORY 0x00000010u
#define APD_DONT_COPY_FILES_TO_CLUSTER 0x00001000u
#define APD_COPY_TO_ALL_SPOOLERS 0x00002000u
#define APD_INSTALL_WARNED_DRIVER 0x00008000u
#define APD_RETURN_BLOCKING_STATUS_CODE 0x00010000u

#define DPD_DELETE_UNUSED_FILES 0x00000001u
// This bit makes the dwVersionFlag argument of DeletePrinterDriverEx count; without it the version
// number passed there has no say in which driver versions are removed.
#define DPD_DELETE_SPECIFIC_VERSION 0x00000002u
#define DPD_DELETE_ALL_FILES 0x00000004u

// ---- Ports ----
#define PORT_TYPE_WRITE 0x0001u
// Port types are bits in PORT_INFO_2W.fPortType, so a port that can be both written and read has
// 0x3.
#define PORT_TYPE_READ 0x0002u
#define PORT_TYPE_REDIRECTED 0x0004u
#define PORT_TYPE_NET_ATTACHED 0x0008u

// ---- Print server values (GetPrinterData on a server handle) ----
#define SPLREG_DEFAULT_SPOOL_DIRECTORY u"DefaultSpoolDirectory"
// The u prefix gives 16-bit characters on every compiler, whereas L follows the width of wchar_t,
// which is four bytes on Linux. The literals are const, so C++ callers need a cast to pass one to
// the LPWSTR parameter of GetPrinterDataW; the Ex form takes LPCWSTR.
#define SPLREG_PORT_THREAD_PRIORITY_DEFAULT u"PortThreadPriorityDefault"
#define SPLREG_PORT_THREAD_PRIORITY u"PortThreadPriority"
#define SPLREG_SCHEDULER_THREAD_PRIORITY_DEFAULT u"SchedulerThreadPriorityDefault"
#define SPLREG_SCHEDULER_THREAD_PRIORITY u"SchedulerThreadPriority"
#define SPLREG_BEEP_ENABLED u"BeepEnabled"
#define SPLREG_NET_POPUP u"NetPopup"
#define SPLREG_RETRY_POPUP u"RetryPopup"
#define SPLREG_EVENT_LOG u"EventLog"
#define SPLREG_MAJOR_VERSION u"MajorVersion"
#define SPLREG_MINOR_VERSION u"MinorVersion"
#define SPLREG_ARCHITECTURE u"Architecture"
// The data behind this name is a version record, not text or a plain number, and the same holds
// for OSVersionEx. Read the type and size that come back before interpreting the bytes.
#define SPLREG_OS_VERSION u"OSVersion"
#define SPLREG_OS_VERSIONEX u"OSVersionEx"
#define SPLREG_DS_PRESENT u"DsPresent"
#define SPLREG_DNS_MACHINE_NAME u"DNSMachineName"

// These are bits for PRINTER_OPTIONSW.dwFlags, although they are written in decimal.
#define PRINTER_OPTION_NO_CACHE 1
#define PRINTER_OPTION_CACHE 2
#define PRINTER_OPTION_CLIENT_CHANGE 4
#define PRINTER_OPTION_NO_CLIENT_DATA 8

// ---- Records (Win64 layout) ----
typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  // The rights asked for here are settled when the handle is opened, so a handle opened for
  // PRINTER_ACCESS_USE does not gain administration later. When no defaults record is passed to
  // OpenPrinter, the handle gets use access.
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

// The narrow records differ from the wide ones in pointer types alone, so their sizes are equal. A
// size check therefore cannot reveal that the wrong form was passed through an LPBYTE parameter.
typedef struct _PRINTER_DEFAULTSA {
  LPSTR pDatatype;
  LPDEVMODEA pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSA, *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

typedef struct _PRINTER_OPTIONSW {
  // The caller sets this to sizeof(PRINTER_OPTIONSW), 8, before the call, so that the callee can
  // tell which form of the record it was given.
  UINT cbSize;
  DWORD dwFlags;
} PRINTER_OPTIONSW, *PPRINTER_OPTIONSW, *LPPRINTER_OPTIONSW;

typedef struct _PRINTER_INFO_1W {
  // Holds PRINTER_ENUM values, not the PRINTER_ATTRIBUTE bits found in levels 2, 4 and 5. Four
  // bytes of padding follow, because the pointers start on an 8-byte boundary.
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

typedef struct _PRINTER_INFO_1A {
  DWORD Flags;
  LPSTR pDescription;
  LPSTR pName;
  LPSTR pComment;
} PRINTER_INFO_1A, *PPRINTER_INFO_1A, *LPPRINTER_INFO_1A;

// In a record returned by GetPrinter or EnumPrinters, the texts, the DEVMODE and the security
// descriptor lie in the caller's buffer behind the fixed part. The pointers die with that buffer,
// and a bytewise copy of the record to another place still points into the old one.
typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  // For SetPrinter at level 2, a null pointer here leaves the printer's security as it is. Code
  // that reads the record, edits one field and writes it back should clear this unless it means to
  // change the security too.
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  // StartTime and UntilTime are minutes after midnight UTC, not local time: 08:30 UTC is 510.
  // Equal values place no limit on the hours.
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_2A {
  LPSTR pServerName;
  LPSTR pPrinterName;
  LPSTR pShareName;
  LPSTR pPortName;
  LPSTR pDriverName;
  LPSTR pComment;
  LPSTR pLocation;
  LPDEVMODEA pDevMode;
  LPSTR pSepFile;
  LPSTR pPrintProcessor;
  LPSTR pDatatype;
  LPSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2A, *PPRINTER_INFO_2A, *LPPRINTER_INFO_2A;

// Level 4 puts the printer name before the server name, the reverse of level 2. Both fields have
// the same type, so the compiler does not notice if positional initializers are copied from one
// level to the other.
typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_4A {
  LPSTR pPrinterName;
  LPSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4A, *PPRINTER_INFO_4A, *LPPRINTER_INFO_4A;

typedef struct _PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  // Both timeouts are in milliseconds.
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5W, *PPRINTER_INFO_5W, *LPPRINTER_INFO_5W;

typedef struct _PRINTER_INFO_5A {
  LPSTR pPrinterName;
  LPSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5A, *PPRINTER_INFO_5A, *LPPRINTER_INFO_5A;

// Levels 3 and 6 hold no text and no DEVMODE, so they have no A or W forms and need no alias
// further down.
typedef struct _PRINTER_INFO_3 {
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
} PRINTER_INFO_3, *PPRINTER_INFO_3, *LPPRINTER_INFO_3;

typedef struct _PRINTER_INFO_6 {
  DWORD dwStatus;
} PRINTER_INFO_6, *PPRINTER_INFO_6, *LPPRINTER_INFO_6;

#define DSPRINT_PUBLISH 0x00000001u
#define DSPRINT_UPDATE 0x00000002u
#define DSPRINT_UNPUBLISH 0x00000004u
#define DSPRINT_REPUBLISH 0x00000008u
// The high bit reports that a directory operation is still under way and comes together with an
// action bit: a pending publish reads 0x80000001. Mask it off before comparing dwAction with the
// other values.
#define DSPRINT_PENDING 0x80000000u

typedef struct _PRINTER_INFO_7W {
  LPWSTR pszObjectGUID;
  DWORD dwAction;
} PRINTER_INFO_7W, *PPRINTER_INFO_7W, *LPPRINTER_INFO_7W;

// Level 8: the global default DEVMODE; level 9: the calling user's own default DEVMODE.
typedef struct _PRINTER_INFO_8W {
  // A DEVMODE may be followed by dmDriverExtra bytes of the driver's private data. Copy dmSize +
  // dmDriverExtra bytes; sizeof(DEVMODEW) would cut the private part off.
  LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;

// Identical in layout to level 8, so the Level argument alone decides whose default is read or
// written. A wrong number compiles and passes every size check, yet changes the other setting.
typedef struct _PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;

typedef struct _DRIVER_INFO_1W {
  LPWSTR pName;
} DRIVER_INFO_1W, *PDRIVER_INFO_1W, *LPDRIVER_INFO_1W;

typedef struct _DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

// The first six fields repeat DRIVER_INFO_2W in the same order, so both levels share offsets up to
// pConfigFile at 40.
typedef struct _DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  // Each name ends in its own NUL and one more NUL closes the list: a.dll and b.dll take 5 + 1 + 5
  // + 1 + 1 = 13 characters, 26 bytes. Measuring it with a plain string length stops after the
  // first name.
  LPWSTR pDependentFiles;  // double-NUL-terminated list
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  // A null pointer sends the job to the printer's port; a file name sends the output to that file
  // instead.
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

typedef struct _JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  // Look at this text before Status: when it is not null it describes the job's state, and when it
  // is null the bits in Status do.
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

// Not an extension of level 1: pNotifyName comes before pDatatype and more pointers follow, so the
// two levels agree only up to pDocument. A level 2 buffer must not be read through a JOB_INFO_1W
// pointer.
typedef struct _JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  // Elapsed printing time in milliseconds, in contrast to StartTime and UntilTime above, which are
  // minutes of the day.
  DWORD Time;
  DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

typedef struct _PORT_INFO_1W {
  LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
} PORT_INFO_2W, *PPORT_INFO_2W, *LPPORT_INFO_2W;

typedef struct _MONITOR_INFO_2W {
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDLLName;
} MONITOR_INFO_2W, *PMONITOR_INFO_2W, *LPMONITOR_INFO_2W;


// The checks hold the records to 4-byte DWORDs and 8-byte pointers. A 32-bit build, or a DWORD
// mapped to an 8-byte long, fails here instead of misreading buffers at run time. Here 8 + 8 + 4
// gives 20, padded to 24 so that array elements keep their pointers aligned.
static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);
static_assert(sizeof(PRINTER_OPTIONSW) == 8);
static_assert(sizeof(PRINTER_INFO_1W) == 32 && offsetof(PRINTER_INFO_1W, pDescription) == 8);
// Thirteen pointers take 104 bytes and eight DWORDs take 32, together 136 without padding.
// pDevMode follows seven pointers, hence 56.
static_assert(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, pDevMode) == 56);
static_assert(offsetof(PRINTER_INFO_2W, Attributes) == 104 && offsetof(PRINTER_INFO_2W, AveragePPM) == 132);
static_assert(sizeof(PRINTER_INFO_1A) == 32 && sizeof(PRINTER_INFO_2A) == 136);
static_assert(sizeof(PRINTER_INFO_4A) == 24 && sizeof(PRINTER_INFO_5A) == 32);
static_assert(sizeof(PRINTER_INFO_4W) == 24 && sizeof(PRINTER_INFO_5W) == 32);
static_assert(sizeof(PRINTER_INFO_3) == 8 && sizeof(PRINTER_INFO_6) == 4 && sizeof(PRINTER_INFO_7W) == 16);
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);
static_assert(sizeof(DRIVER_INFO_2W) == 48 && sizeof(DRIVER_INFO_3W) == 80);
static_assert(offsetof(DRIVER_INFO_3W, pName) == 8 && offsetof(DRIVER_INFO_3W, pDefaultDataType) == 72);
static_assert(sizeof(DOC_INFO_1W) == 24);
// JobId and its padding take 8 bytes and six pointers 48, which puts Status at 56. Five DWORDs
// later Submitted starts at 76; SYSTEMTIME consists of WORDs and needs no 8-byte boundary. It ends
// at 92 and the record is padded to 96.
static_assert(sizeof(JOB_INFO_1W) == 96 && offsetof(JOB_INFO_1W, Status) == 56 &&
              offsetof(JOB_INFO_1W, Submitted) == 76);
// Twelve pointers after the padded JobId put Status at 104, and seven DWORDs put Submitted at 132.
// Its 16 bytes and Time bring PagesPrinted to 152, and the end at 156 is padded to 160.
static_assert(sizeof(JOB_INFO_2W) == 160 && offsetof(JOB_INFO_2W, Status) == 104 &&
              offsetof(JOB_INFO_2W, Submitted) == 132 && offsetof(JOB_INFO_2W, PagesPrinted) == 152);
static_assert(sizeof(PORT_INFO_1W) == 8 && sizeof(PORT_INFO_2W) == 32 && sizeof(MONITOR_INFO_2W) == 24);

// The names without A/W are the wide forms.
typedef PRINTER_DEFAULTSW PRINTER_DEFAULTS, *PPRINTER_DEFAULTS, *LPPRINTER_DEFAULTS;
// These aliases do not depend on UNICODE, so a build without that macro gets the wide records too.
// PRINTER_OPTIONSW has no short alias.
typedef PRINTER_INFO_1W PRINTER_INFO_1, *PPRINTER_INFO_1, *LPPRINTER_INFO_1;
typedef PRINTER_INFO_2W PRINTER_INFO_2, *PPRINTER_INFO_2, *LPPRINTER_INFO_2;
typedef PRINTER_INFO_4W PRINTER_INFO_4, *PPRINTER_INFO_4, *LPPRINTER_INFO_4;
typedef PRINTER_INFO_5W PRINTER_INFO_5, *PPRINTER_INFO_5, *LPPRINTER_INFO_5;
typedef PRINTER_INFO_7W PRINTER_INFO_7, *PPRINTER_INFO_7, *LPPRINTER_INFO_7;
typedef PRINTER_INFO_8W PRINTER_INFO_8, *PPRINTER_INFO_8, *LPPRINTER_INFO_8;
typedef PRINTER_INFO_9W PRINTER_INFO_9, *PPRINTER_INFO_9, *LPPRINTER_INFO_9;
typedef DRIVER_INFO_1W DRIVER_INFO_1, *PDRIVER_INFO_1, *LPDRIVER_INFO_1;
typedef DRIVER_INFO_2W DRIVER_INFO_2, *PDRIVER_INFO_2, *LPDRIVER_INFO_2;
typedef DRIVER_INFO_3W DRIVER_INFO_3, *PDRIVER_INFO_3, *LPDRIVER_INFO_3;
typedef DOC_INFO_1W DOC_INFO_1, *PDOC_INFO_1, *LPDOC_INFO_1;
typedef JOB_INFO_1W JOB_INFO_1, *PJOB_INFO_1, *LPJOB_INFO_1;
typedef JOB_INFO_2W JOB_INFO_2, *PJOB_INFO_2, *LPJOB_INFO_2;
typedef PORT_INFO_1W PORT_INFO_1, *PPORT_INFO_1, *LPPORT_INFO_1;
typedef PORT_INFO_2W PORT_INFO_2, *PPORT_INFO_2, *LPPORT_INFO_2;
typedef MONITOR_INFO_2W MONITOR_INFO_2, *PMONITOR_INFO_2, *LPMONITOR_INFO_2;

// These macros replace the bare word wherever it appears after this header, including members of
// unrelated classes: a method named GetJob becomes GetJobW. If one source file sees the header and
// another does not, the two disagree on the method's name and linking fails.
#define OpenPrinter OpenPrinterW
#define GetPrinter GetPrinterW
#define SetPrinter SetPrinterW
#define EnumPrinters EnumPrintersW
#define AddPrinter AddPrinterW
#define GetPrinterData GetPrinterDataW
#define GetPrinterDataEx GetPrinterDataExW
#define SetPrinterData SetPrinterDataW
#define SetPrinterDataEx SetPrinterDataExW
#define DeletePrinterData DeletePrinterDataW
#define DeletePrinterDataEx DeletePrinterDataExW
#define EnumPrinterData EnumPrinterDataW
#define GetPrinterDriver GetPrinterDriverW
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#define GetPrintProcessorDirectory GetPrintProcessorDirectoryW
#define AddPrinterDriver AddPrinterDriverW
#define AddPrinterDriverEx AddPrinterDriverExW
#define DeletePrinterDriver DeletePrinterDriverW
#define DeletePrinterDriverEx DeletePrinterDriverExW
#define EnumPrinterDrivers EnumPrinterDriversW
#define StartDocPrinter StartDocPrinterW
#define GetJob GetJobW
#define SetJob SetJobW
#define EnumJobs EnumJobsW
#define EnumPorts EnumPortsW
#define AddPort AddPortW
#define DeletePort DeletePortW
#define SetPort SetPortW
#define AddMonitor AddMonitorW
#define XcvData XcvDataW

// ---- Functions ----
WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
// Narrow forms are declared here for OpenPrinter and GetPrinter alone; narrow callers have to
// convert their text for the other calls.
WINBASEAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault);
WINBASEAPI BOOL WINAPI OpenPrinter2W(LPCWSTR pPrinterName, LPHANDLE phPrinter, PPRINTER_DEFAULTSW pDefault,
                                     PPRINTER_OPTIONSW pOptions);
// Handles from OpenPrinter and AddPrinter end here, not in CloseHandle, because they belong to the
// spooler client rather than to the kernel.
WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter);

// Usually called twice: with cbBuf 0 it fails with ERROR_INSUFFICIENT_BUFFER and stores the byte
// count in *pcbNeeded, then again with a buffer of that size. That count exceeds sizeof the
// record, since the texts are included. The printer can change between the calls, so the second
// one may also report too little room.
WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level says how pPrinter is read, and the LPBYTE type hides a mismatch from the compiler. To
// issue a PRINTER_CONTROL command such as a pause, pass level 0; Command is 0 when settings are
// written.
WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// The records stand side by side at the front of the buffer and their texts follow, so step
// through them by *pcReturned and not by dividing *pcbNeeded by the record size.
WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);
// Failure is a null handle, not INVALID_HANDLE_VALUE. On success the caller owns the handle and
// closes it with ClosePrinter.
WINBASEAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
WINBASEAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter);

// Printer data: these return a Win32 error code, not BOOL.
WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded);
// Success is 0, so a bare if around this call is true on failure, the opposite of the BOOL
// functions. A buffer that is too small gives ERROR_MORE_DATA, not the ERROR_INSUFFICIENT_BUFFER
// of GetPrinter.
WINBASEAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
// cbData counts bytes, and for text it includes the terminating NUL: the value "RAW" takes 8.
WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData,
                                        DWORD cbData);
WINBASEAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                          LPBYTE pData, DWORD cbData);
WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
WINBASEAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
// Call with dwIndex 0, 1, 2 and so on until ERROR_NO_MORE_ITEMS. Both sizes are in bytes, the
// name's included. With both sizes 0 the call reports the largest name and data sizes instead,
// enough to allocate once for the whole loop.
WINBASEAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                         LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                         LPDWORD pcbData);

WINBASEAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded);
// At level 1 the buffer receives the path itself as wide text, not a record with a pointer to it;
// the same goes for GetPrintProcessorDirectoryW.
WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                   LPBYTE pPrintProcessorInfo, DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
WINBASEAPI BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags);
WINBASEAPI BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName);
WINBASEAPI BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName,
                                              DWORD dwDeleteFlag, DWORD dwVersionFlag);
WINBASEAPI BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// Returns the job id, or 0 on failure, rather than a BOOL. The usual order on one handle is
// StartDocPrinter, then StartPagePrinter, WritePrinter and EndPagePrinter for each page, then
// EndDocPrinter and finally ClosePrinter.
WINBASEAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
WINBASEAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
// Compare *pcWritten with cbBuf as well as testing the result, and go on from the first unwritten
// byte if it is smaller.
WINBASEAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINBASEAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
WINBASEAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
WINBASEAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter);

WINBASEAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded);
// Level 0 with a null pJob issues just the command. With a job record, level and type must match,
// and a Position of JOB_POSITION_UNSPECIFIED keeps the job's place in the queue.
WINBASEAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// FirstJob is a zero-based place in the queue, not a job id, and NoJobs limits how many are
// returned: 0 and 10 ask for the first ten jobs.
WINBASEAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

WINBASEAPI BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
WINBASEAPI BOOL WINAPI DeletePortW(LPWSTR pName, HWND hWnd, LPWSTR pPortName);
// Level 3 (PORT_INFO_3W of <winsplp.h>): the port's status, shown on the printers that use the port.
WINBASEAPI BOOL WINAPI SetPortW(LPWSTR pName, LPWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo);
// Level 2 (MONITOR_INFO_2W): registers the monitor whose library pDLLName is in System32.
WINBASEAPI BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
// A request to the monitor behind an Xcv handle (OpenPrinterW of ",XcvMonitor <monitor>" or
// ",XcvPort <port>"); TRUE when the monitor was reached, its answer in *pdwStatus.
WINBASEAPI BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);
// pName selects the server, with null for the local machine, and not a port to look for.
WINBASEAPI BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned);

// The printer's document settings through its driver's user-interface library: fMode 0 answers the
// size of the driver's DEVMODE; DM_OUT_BUFFER copies the printer's settings, with pDevModeInput merged
// under DM_IN_BUFFER, to pDevModeOutput; DM_IN_PROMPT shows the library's document sheet. IDOK (1) on
// success, a negative value on failure.
WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode);
// Allocate pDevModeOutput from the size that fMode 0 returns, not from sizeof(DEVMODEW), because
// the driver's private data follows the public part.
#define DocumentProperties DocumentPropertiesW

// ---- Change notifications ----
#define PRINTER_CHANGE_ADD_PRINTER 0x00000001u
#define PRINTER_CHANGE_SET_PRINTER 0x00000002u
#define PRINTER_CHANGE_DELETE_PRINTER 0x00000004u
#define PRINTER_CHANGE_FAILED_CONNECTION_PRINTER 0x00000008u
// Group masks reserve more room than the named bits use: this one covers 0xFF while the four bits
// above fill 0x0F. A reported change can therefore match the group without matching a named bit.
#define PRINTER_CHANGE_PRINTER 0x000000FFu
#define PRINTER_CHANGE_ADD_JOB 0x00000100u
#define PRINTER_CHANGE_SET_JOB 0x00000200u
#define PRINTER_CHANGE_DELETE_JOB 0x00000400u
#define PRINTER_CHANGE_WRITE_JOB 0x00000800u
#define PRINTER_CHANGE_JOB 0x0000FF00u
#define PRINTER_CHANGE_ADD_FORM 0x00010000u
#define PRINTER_CHANGE_SET_FORM 0x00020000u
#define PRINTER_CHANGE_DELETE_FORM 0x00040000u
#define PRINTER_CHANGE_FORM 0x00070000u
#define PRINTER_CHANGE_ADD_PORT 0x00100000u
#define PRINTER_CHANGE_CONFIGURE_PORT 0x00200000u
#define PRINTER_CHANGE_DELETE_PORT 0x00400000u
#define PRINTER_CHANGE_PORT 0x00700000u
#define PRINTER_CHANGE_ADD_PRINT_PROCESSOR 0x01000000u
#define PRINTER_CHANGE_DELETE_PRINT_PROCESSOR 0x04000000u
// Includes 0x02000000, which has no name of its own here; the add and delete bits are 1 and 4 of
// this digit.
#define PRINTER_CHANGE_PRINT_PROCESSOR 0x07000000u
#define PRINTER_CHANGE_SERVER 0x08000000u
#define PRINTER_CHANGE_ADD_PRINTER_DRIVER 0x10000000u
#define PRINTER_CHANGE_SET_PRINTER_DRIVER 0x20000000u
#define PRINTER_CHANGE_DELETE_PRINTER_DRIVER 0x40000000u
#define PRINTER_CHANGE_PRINTER_DRIVER 0x70000000u
#define PRINTER_CHANGE_TIMEOUT 0x80000000u
// The union of the printer, job, form, port, print processor and driver groups.
// PRINTER_CHANGE_SERVER (0x08000000) and PRINTER_CHANGE_TIMEOUT (0x80000000) are outside it, so a
// filter that wants server changes must add that bit.
#define PRINTER_CHANGE_ALL 0x7777FFFFu

#define PRINTER_NOTIFY_TYPE 0x00
// The type decides which of the two field lists below a number belongs to: field 0x01 is the
// printer name for a printer entry but the machine name for a job entry. Check Type before
// switching on Field.
#define JOB_NOTIFY_TYPE 0x01

// Field numbers are indexes, not bits. A request lists them one per WORD in the pFields array.
#define PRINTER_NOTIFY_FIELD_SERVER_NAME 0x00
#define PRINTER_NOTIFY_FIELD_PRINTER_NAME 0x01
#define PRINTER_NOTIFY_FIELD_SHARE_NAME 0x02
#define PRINTER_NOTIFY_FIELD_PORT_NAME 0x03
#define PRINTER_NOTIFY_FIELD_DRIVER_NAME 0x04
#define PRINTER_NOTIFY_FIELD_COMMENT 0x05
#define PRINTER_NOTIFY_FIELD_LOCATION 0x06
#define PRINTER_NOTIFY_FIELD_DEVMODE 0x07
#define PRINTER_NOTIFY_FIELD_SEPFILE 0x08
#define PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR 0x09
#define PRINTER_NOTIFY_FIELD_PARAMETERS 0x0A
#define PRINTER_NOTIFY_FIELD_DATATYPE 0x0B
#define PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR 0x0C
#define PRINTER_NOTIFY_FIELD_ATTRIBUTES 0x0D
#define PRINTER_NOTIFY_FIELD_PRIORITY 0x0E
#define PRINTER_NOTIFY_FIELD_DEFAULT_PRIORITY 0x0F
#define PRINTER_NOTIFY_FIELD_START_TIME 0x10
#define PRINTER_NOTIFY_FIELD_UNTIL_TIME 0x11
#define PRINTER_NOTIFY_FIELD_STATUS 0x12
#define PRINTER_NOTIFY_FIELD_STATUS_STRING 0x13
#define PRINTER_NOTIFY_FIELD_CJOBS 0x14
#define PRINTER_NOTIFY_FIELD_AVERAGE_PPM 0x15
#define PRINTER_NOTIFY_FIELD_TOTAL_PAGES 0x16
#define PRINTER_NOTIFY_FIELD_PAGES_PRINTED 0x17
#define PRINTER_NOTIFY_FIELD_TOTAL_BYTES 0x18
#define PRINTER_NOTIFY_FIELD_BYTES_PRINTED 0x19
#define PRINTER_NOTIFY_FIELD_OBJECT_GUID 0x1A
#define PRINTER_NOTIFY_FIELD_FRIENDLY_NAME 0x1B

#define JOB_NOTIFY_FIELD_PRINTER_NAME 0x00
#define JOB_NOTIFY_FIELD_MACHINE_NAME 0x01
#define JOB_NOTIFY_FIELD_PORT_NAME 0x02
#define JOB_NOTIFY_FIELD_USER_NAME 0x03
#define JOB_NOTIFY_FIELD_NOTIFY_NAME 0x04
#define JOB_NOTIFY_FIELD_DATATYPE 0x05
#define JOB_NOTIFY_FIELD_PRINT_PROCESSOR 0x06
#define JOB_NOTIFY_FIELD_PARAMETERS 0x07
#define JOB_NOTIFY_FIELD_DRIVER_NAME 0x08
#define JOB_NOTIFY_FIELD_DEVMODE 0x09
#define JOB_NOTIFY_FIELD_STATUS 0x0A
#define JOB_NOTIFY_FIELD_STATUS_STRING 0x0B
#define JOB_NOTIFY_FIELD_SECURITY_DESCRIPTOR 0x0C
#define JOB_NOTIFY_FIELD_DOCUMENT 0x0D
#define JOB_NOTIFY_FIELD_PRIORITY 0x0E
#define JOB_NOTIFY_FIELD_POSITION 0x0F
#define JOB_NOTIFY_FIELD_SUBMITTED 0x10
#define JOB_NOTIFY_FIELD_START_TIME 0x11
#define JOB_NOTIFY_FIELD_UNTIL_TIME 0x12
#define JOB_NOTIFY_FIELD_TIME 0x13
#define JOB_NOTIFY_FIELD_TOTAL_PAGES 0x14
#define JOB_NOTIFY_FIELD_PAGES_PRINTED 0x15
#define JOB_NOTIFY_FIELD_TOTAL_BYTES 0x16
#define JOB_NOTIFY_FIELD_BYTES_PRINTED 0x17
#define JOB_NOTIFY_FIELD_REMOTE_JOB_ID 0x18

#define PRINTER_NOTIFY_OPTIONS_REFRESH 0x01u
// Equal in value to the refresh flag but used in the other direction: refresh goes into the Flags
// of a request, discarded comes back in the Flags of an answer.
#define PRINTER_NOTIFY_INFO_DISCARDED 0x01u

typedef struct _PRINTER_NOTIFY_OPTIONS_TYPE {
  WORD Type;
  WORD Reserved0;
  DWORD Reserved1;
  DWORD Reserved2;
  // The number of WORDs in pFields, not their size in bytes.
  DWORD Count;
  PWORD pFields;
} PRINTER_NOTIFY_OPTIONS_TYPE, *PPRINTER_NOTIFY_OPTIONS_TYPE, *LPPRINTER_NOTIFY_OPTIONS_TYPE;

typedef struct _PRINTER_NOTIFY_OPTIONS {
  DWORD Version;  // 2
  DWORD Flags;    // PRINTER_NOTIFY_OPTIONS_REFRESH
  // The number of entries in pTypes: 2 when both printer and job fields are watched, each entry
  // with its own Type and field list.
  DWORD Count;
  PPRINTER_NOTIFY_OPTIONS_TYPE pTypes;
} PRINTER_NOTIFY_OPTIONS, *PPRINTER_NOTIFY_OPTIONS, *LPPRINTER_NOTIFY_OPTIONS;

// Texts and byte blocks travel as {cbBuf, pBuf}; numbers in adwData[0].
typedef struct _PRINTER_NOTIFY_INFO_DATA {
  WORD Type;
  WORD Field;
  DWORD Reserved;
  DWORD Id;  // the job id of a job entry
  // Field tells which member of the union is valid; nothing in the record itself marks it. Both
  // members start at the same place, so reading a text field through adwData[0] yields its byte
  // count.
  union {
    DWORD adwData[2];
    struct {
      DWORD cbBuf;
      // Belongs to the block released by FreePrinterNotifyInfo, so copy what must outlive it. Use
      // cbBuf, a byte count, as the limit.
      LPVOID pBuf;
    } Data;
  } NotifyData;
} PRINTER_NOTIFY_INFO_DATA, *PPRINTER_NOTIFY_INFO_DATA, *LPPRINTER_NOTIFY_INFO_DATA;

typedef struct _PRINTER_NOTIFY_INFO {
  DWORD Version;  // 2
  DWORD Flags;    // PRINTER_NOTIFY_INFO_DISCARDED
  DWORD Count;
  // Declared with one element but holding Count of them, so valid indexes run from 0 to Count - 1.
  // A block with three entries spans 16 + 3 * 32 = 112 bytes, while sizeof gives 48 whatever Count
  // is; copying the structure by value loses the entries after the first.
  PRINTER_NOTIFY_INFO_DATA aData[1];
} PRINTER_NOTIFY_INFO, *PPRINTER_NOTIFY_INFO, *LPPRINTER_NOTIFY_INFO;

static_assert(sizeof(PRINTER_NOTIFY_OPTIONS_TYPE) == 24 && offsetof(PRINTER_NOTIFY_OPTIONS_TYPE, pFields) == 16);
static_assert(sizeof(PRINTER_NOTIFY_OPTIONS) == 24 && offsetof(PRINTER_NOTIFY_OPTIONS, pTypes) == 16);
// The four header fields end at 12, and the pointer in Data moves the union to 16. Inside it cbBuf
// is followed by 4 bytes of padding, where adwData[1] lies, and pBuf is at 24.
static_assert(sizeof(PRINTER_NOTIFY_INFO_DATA) == 32 && offsetof(PRINTER_NOTIFY_INFO_DATA, NotifyData) == 16);
static_assert(sizeof(PRINTER_NOTIFY_INFO) == 48 && offsetof(PRINTER_NOTIFY_INFO, aData) == 16);

// A waitable handle, signalled while changes of the filter are pending for the printer or server
// handle; INVALID_HANDLE_VALUE on failure. fdwOptions must be 0.
WINBASEAPI HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                                           LPVOID pPrinterNotifyOptions);
// The changes since the last call (and, with options given at FindFirst, the PRINTER_NOTIFY_INFO of
// the requested fields that changed, freed by FreePrinterNotifyInfo); resets the handle. After an
// answer flagged PRINTER_NOTIFY_INFO_DISCARDED the handle stays quiet until a call whose options have
// PRINTER_NOTIFY_OPTIONS_REFRESH, which reports every field asked for with the changes gathered meanwhile.
WINBASEAPI BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange,
                                                        LPVOID pPrinterNotifyOptions, LPVOID* ppPrinterNotifyInfo);
// Releases the whole block that FindNextPrinterChangeNotification returned, entries and their
// buffers together; do not free a pBuf separately.
WINBASEAPI BOOL WINAPI FreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO pPrinterNotifyInfo);
// The counterpart of FindFirstPrinterChangeNotification; a change handle goes here and not to
// CloseHandle or ClosePrinter. End any wait on the handle before closing it.
WINBASEAPI BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange);
