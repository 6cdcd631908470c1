// Network management: the server information of the local machine and of the servers machine.ini
// knows ([machine] ServerType, ServerComment; [servers] <name>=<type>[,<comment>]).
#pragma once
#include "winerror.h"
#include "winnt.h"

typedef DWORD NET_API_STATUS;
typedef WCHAR* LMSTR;
typedef const WCHAR* LMCSTR;
#define NET_API_FUNCTION

#define NERR_Success 0
#define NERR_BASE 2100
#define NERR_InvalidComputer (NERR_BASE + 251)
#define NERR_BufTooSmall (NERR_BASE + 23)
#define MAX_PREFERRED_LENGTH ((DWORD)-1)

#define PLATFORM_ID_DOS 300
#define PLATFORM_ID_OS2 400
#define PLATFORM_ID_NT 500
#define PLATFORM_ID_OSF 600
#define PLATFORM_ID_VMS 700
#define MAJOR_VERSION_MASK 0x0F

// Server types (sv101_type).
#define SV_TYPE_WORKSTATION 0x00000001u
#define SV_TYPE_SERVER 0x00000002u
#define SV_TYPE_SQLSERVER 0x00000004u
#define SV_TYPE_DOMAIN_CTRL 0x00000008u
#define SV_TYPE_DOMAIN_BAKCTRL 0x00000010u
#define SV_TYPE_TIME_SOURCE 0x00000020u
#define SV_TYPE_AFP 0x00000040u
#define SV_TYPE_NOVELL 0x00000080u
#define SV_TYPE_DOMAIN_MEMBER 0x00000100u
#define SV_TYPE_PRINTQ_SERVER 0x00000200u
#define SV_TYPE_DIALIN_SERVER 0x00000400u
#define SV_TYPE_XENIX_SERVER 0x00000800u
#define SV_TYPE_SERVER_UNIX SV_TYPE_XENIX_SERVER
#define SV_TYPE_NT 0x00001000u
#define SV_TYPE_WFW 0x00002000u
#define SV_TYPE_SERVER_MFPN 0x00004000u
#define SV_TYPE_SERVER_NT 0x00008000u
#define SV_TYPE_POTENTIAL_BROWSER 0x00010000u
#define SV_TYPE_BACKUP_BROWSER 0x00020000u
#define SV_TYPE_MASTER_BROWSER 0x00040000u
#define SV_TYPE_DOMAIN_MASTER 0x00080000u
#define SV_TYPE_SERVER_OSF 0x00100000u
#define SV_TYPE_SERVER_VMS 0x00200000u
#define SV_TYPE_WINDOWS 0x00400000u
#define SV_TYPE_DFS 0x00800000u
#define SV_TYPE_CLUSTER_NT 0x01000000u
#define SV_TYPE_TERMINALSERVER 0x02000000u
#define SV_TYPE_CLUSTER_VS_NT 0x04000000u
#define SV_TYPE_DCE 0x10000000u
#define SV_TYPE_ALTERNATE_XPORT 0x20000000u
#define SV_TYPE_LOCAL_LIST_ONLY 0x40000000u
#define SV_TYPE_DOMAIN_ENUM 0x80000000u
#define SV_TYPE_ALL 0xFFFFFFFFu

typedef struct _SERVER_INFO_100 {
  DWORD sv100_platform_id;
  LMSTR sv100_name;
} SERVER_INFO_100, *PSERVER_INFO_100, *LPSERVER_INFO_100;
static_assert(sizeof(SERVER_INFO_100) == 16);

typedef struct _SERVER_INFO_101 {
  DWORD sv101_platform_id;
  LMSTR sv101_name;
  DWORD sv101_version_major;
  DWORD sv101_version_minor;
  DWORD sv101_type;
  LMSTR sv101_comment;
} SERVER_INFO_101, *PSERVER_INFO_101, *LPSERVER_INFO_101;
static_assert(sizeof(SERVER_INFO_101) == 40);
static_assert(offsetof(SERVER_INFO_101, sv101_name) == 8 && offsetof(SERVER_INFO_101, sv101_version_major) == 16);
static_assert(offsetof(SERVER_INFO_101, sv101_type) == 24 && offsetof(SERVER_INFO_101, sv101_comment) == 32);

// Levels 100 and 101. servername: NULL, "", the computer name or "\\<name>" for this machine, or a
// server of machine.ini [servers]; any other name is ERROR_BAD_NETPATH. The record and its strings are
// one block for NetApiBufferFree.
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetServerGetInfo(LMSTR servername, DWORD level, LPBYTE* bufptr);
WINBASEAPI NET_API_STATUS NET_API_FUNCTION NetApiBufferFree(LPVOID Buffer);
