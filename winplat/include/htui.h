// The halftone colour-adjustment dialogs (htui.dll), as a driver's user interface calls them.
#pragma once
#include "windows.h"
#include "wingdi.h"

// DEVHTADJDATA.DeviceFlags.
#define DEVHTADJF_COLOR_DEVICE 0x00000001
#define DEVHTADJF_ADDITIVE_DEVICE 0x00000002

typedef struct _DEVHTINFO DEVHTINFO, *PDEVHTINFO;

// A device's halftone set-up to adjust: pAdjHTInfo NULL shows pDefHTInfo without letting it change.
typedef struct _DEVHTADJDATA {
  DWORD DeviceFlags;
  DWORD DeviceXDPI;
  DWORD DeviceYDPI;
  PDEVHTINFO pDefHTInfo;
  PDEVHTINFO pAdjHTInfo;
} DEVHTADJDATA, *PDEVHTADJDATA;
static_assert(sizeof(DEVHTADJDATA) == 32 && offsetof(DEVHTADJDATA, pDefHTInfo) == 16 &&
              offsetof(DEVHTADJDATA, pAdjHTInfo) == 24);

// Both answer above 0 when the user changed the adjustment, 0 when not, below 0 on an error.
typedef LONG(APIENTRY* PFN_HTUI_ColorAdjustmentW)(LPWSTR pCallerTitle, HANDLE hDefDIB, LPWSTR pDefDIBTitle,
                                                  PCOLORADJUSTMENT pColorAdjustment, BOOL ShowMonoOnly,
                                                  BOOL UpdatePermission);
typedef LONG(APIENTRY* PFN_HTUI_DeviceColorAdjustmentW)(LPWSTR pDeviceName, PDEVHTADJDATA pDevHTAdjData);
