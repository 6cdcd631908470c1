// SetupAPI: setup classes and device information lists over the machine's device tree.
#pragma once
#include "cfgmgr32.h"
#include "guiddef.h"
#include "winerror.h"
#include "winnt.h"

typedef PVOID HDEVINFO;

#define LINE_LEN 256
#define MAX_CLASS_NAME_LEN 32
#define SP_MAX_MACHINENAME_LENGTH (MAX_PATH + 3)

// The setup class of printers.
DEFINE_GUID(GUID_DEVCLASS_PRINTER, 0x4d36e979, 0xe325, 0x11ce, 0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18);

typedef struct _SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;  // a DEVINST for the configuration manager
  ULONG_PTR Reserved;
} SP_DEVINFO_DATA, *PSP_DEVINFO_DATA;
static_assert(sizeof(SP_DEVINFO_DATA) == 32);
static_assert(offsetof(SP_DEVINFO_DATA, ClassGuid) == 4 && offsetof(SP_DEVINFO_DATA, DevInst) == 20 &&
              offsetof(SP_DEVINFO_DATA, Reserved) == 24);

typedef struct _SP_DEVINFO_LIST_DETAIL_DATA_W {
  DWORD cbSize;
  GUID ClassGuid;
  HANDLE RemoteMachineHandle;  // NULL for a list of the local machine
  WCHAR RemoteMachineName[SP_MAX_MACHINENAME_LENGTH];
} SP_DEVINFO_LIST_DETAIL_DATA_W, *PSP_DEVINFO_LIST_DETAIL_DATA_W;
static_assert(sizeof(SP_DEVINFO_LIST_DETAIL_DATA_W) == 560);
static_assert(offsetof(SP_DEVINFO_LIST_DETAIL_DATA_W, RemoteMachineHandle) == 24 &&
              offsetof(SP_DEVINFO_LIST_DETAIL_DATA_W, RemoteMachineName) == 32);

// SetupDiGetClassDevsW flags.
#define DIGCF_DEFAULT 0x00000001
#define DIGCF_PRESENT 0x00000002
#define DIGCF_ALLCLASSES 0x00000004
#define DIGCF_PROFILE 0x00000008
#define DIGCF_DEVICEINTERFACE 0x00000010

// Device registry properties.
#define SPDRP_DEVICEDESC 0x00000000
#define SPDRP_HARDWAREID 0x00000001
#define SPDRP_COMPATIBLEIDS 0x00000002
#define SPDRP_CLASS 0x00000007
#define SPDRP_CLASSGUID 0x00000008

// The class GUIDs of a setup class name (compared without case): TRUE with *RequiredSize = 0 for a name no
// class has; FALSE with ERROR_INSUFFICIENT_BUFFER when the list holds fewer than *RequiredSize.
WINBASEAPI BOOL WINAPI SetupDiClassGuidsFromNameW(PCWSTR ClassName, LPGUID ClassGuidList, DWORD ClassGuidListSize,
                                                  PDWORD RequiredSize);
// A list of the devices of a class (of every class with DIGCF_ALLCLASSES); INVALID_HANDLE_VALUE on failure.
WINBASEAPI HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND hwndParent,
                                                DWORD Flags);
WINBASEAPI BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO DeviceInfoSet,
                                                       PSP_DEVINFO_LIST_DETAIL_DATA_W DeviceInfoSetDetailData);
// The list's device at MemberIndex; ERROR_NO_MORE_ITEMS past the end.
WINBASEAPI BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex,
                                             PSP_DEVINFO_DATA DeviceInfoData);
// A property's type and bytes; with a buffer too small (or none) ERROR_INSUFFICIENT_BUFFER and the size
// needed in *RequiredSize; ERROR_INVALID_DATA when the device has no such property.
WINBASEAPI BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, PDWORD PropertyRegDataType,
                                                         PBYTE PropertyBuffer, DWORD PropertyBufferSize,
                                                         PDWORD RequiredSize);
WINBASEAPI BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
