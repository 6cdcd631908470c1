// Network connections (WNet): the session to another machine's shares or IPC$ that pipe clients open.
#pragma once
#include <windows.h>

#define RESOURCETYPE_ANY 0x00000000
#define RESOURCETYPE_DISK 0x00000001
#define RESOURCETYPE_PRINT 0x00000002
#define RESOURCE_CONNECTED 0x00000001
#define RESOURCE_GLOBALNET 0x00000002
#define CONNECT_UPDATE_PROFILE 0x00000001
#define CONNECT_TEMPORARY 0x00000004
#define CONNECT_INTERACTIVE 0x00000008
#define ERROR_NOT_CONNECTED 2250
#define ERROR_DEVICE_IN_USE_WNET 2404

typedef struct _NETRESOURCEW {
  DWORD dwScope;
  DWORD dwType;
  DWORD dwDisplayType;
  DWORD dwUsage;
  LPWSTR lpLocalName;
  LPWSTR lpRemoteName;
  LPWSTR lpComment;
  LPWSTR lpProvider;
} NETRESOURCEW, *LPNETRESOURCEW;
static_assert(sizeof(NETRESOURCEW) == 48);

// This machine ("\\.", "\\<computer name>", with or without a share) connects at once; every other
// machine is out of reach of the simulated network (ERROR_BAD_NETPATH).
WINBASEAPI DWORD WINAPI WNetAddConnection2W(LPNETRESOURCEW lpNetResource, LPCWSTR lpPassword, LPCWSTR lpUserName,
                                            DWORD dwFlags);
WINBASEAPI DWORD WINAPI WNetCancelConnection2W(LPCWSTR lpName, DWORD dwFlags, BOOL fForce);
