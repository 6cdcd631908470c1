// The spooler's interface to a printer driver's user-interface library: the headers the spooler hands
// to the property-sheet entries, the job attributes it asks for, the printer events, the DEVMODE
// conversion modes and the entry points the library exports. Records keep their Win64 layout.
#pragma once
#include "windows.h"
#include "wingdi.h"
#include "winspool.h"

// The property-sheet records of <compstui.h>; the entries below only pass a pointer to one.
typedef struct _PROPSHEETUI_INFO PROPSHEETUI_INFO, *PPROPSHEETUI_INFO;

// ---- fMode bits beyond the DM_* of <wingdi.h> ----
#define DM_ADVANCED 0x10
// These continue the mode bits 1, 2, 4 and 8 of wingdi.h, so they combine with them in one fMode.
// They are not dmFields bits: there 0x10, 0x20 and 0x40 mean DM_SCALE, DM_POSITION and DM_NUP.
#define DM_NOPERMISSION 0x20
#define DM_USER_DEFAULT 0x40

// ---- Document and device property headers ----
typedef struct _DOCUMENTPROPERTYHEADER {
  WORD cbSize;  // sizeof(DOCUMENTPROPERTYHEADER)
  // The two WORDs fill four bytes and alignment adds four more, which puts the handle at offset 8.
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;  // the size of *pdmOut; the driver answers the size it needs here for fMode 0
  // A combination of DM_* modes, for example DM_IN_BUFFER | DM_OUT_BUFFER = 8 | 2 = 10.
  DWORD fMode;
} DOCUMENTPROPERTYHEADER, *PDOCUMENTPROPERTYHEADER;
// The layout is shared across a library boundary, so a moved member must stop the build. Four
// 8-byte members run from 8 to 40 and the two DWORDs end at 48, with no tail padding.
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 &&
              offsetof(DOCUMENTPROPERTYHEADER, pszPrinterName) == 16 && offsetof(DOCUMENTPROPERTYHEADER, pdmIn) == 24 &&
              offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32 && offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 &&
              offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// Belongs in DEVICEPROPERTYHEADER.Flags. The fMode counterpart DM_NOPERMISSION is 0x20, so the two
// constants cannot stand in for each other.
#define DPS_NOPERMISSION 0x0001

// The device sheets edit the printer and not a document, so this header carries no DEVMODE
// pointers and no output size.
typedef struct _DEVICEPROPERTYHEADER {
  WORD cbSize;  // sizeof(DEVICEPROPERTYHEADER)
  WORD Flags;   // DPS_NOPERMISSION: the caller may not change the printer
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
} DEVICEPROPERTYHEADER, *PDEVICEPROPERTYHEADER;
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24 && offsetof(DEVICEPROPERTYHEADER, Flags) == 2 &&
              offsetof(DEVICEPROPERTYHEADER, hPrinter) == 8 && offsetof(DEVICEPROPERTYHEADER, pszPrinterName) == 16);

// ---- Print query ----
typedef struct _DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  // Counted in characters, not bytes: a buffer of 64 WCHARs is passed as 64 although it takes 128
  // bytes.
  DWORD cchErrorStr;
  DWORD cchNeeded;
} DEVQUERYPRINT_INFO, *PDEVQUERYPRINT_INFO;
// Two WORDs plus four bytes of padding, three 8-byte pointers or handles and two DWORDs give 8 +
// 24 + 8 = 40.
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40 && offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24 &&
              offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

// ---- Job attributes (DrvQueryJobAttributes levels 1 to 4) ----
#define BORDER_PRINT 0x00000000
#define NO_BORDER_PRINT 0x00000001

// Zero is the plain choice in this group and in the two around it, so a zero-filled attribute
// record reads as bordered, normal order, no colour optimization.
#define NORMAL_PRINT 0x00000000
#define REVERSE_PRINT 0x00000001
#define BOOKLET_PRINT 0x00000002

#define NO_COLOR_OPTIMIZATION 0x00000000
#define COLOR_OPTIMIZATION 0x00000001

// Pages per side, page order and copies come in pairs: the dwJob member is what the job asks for,
// the dwDrv member what the driver takes on itself.
typedef struct _ATTRIBUTE_INFO_1 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
} ATTRIBUTE_INFO_1, *PATTRIBUTE_INFO_1;

// Each level repeats the one before it member for member and appends its own, so code that reads
// level 1 members works on a higher level too. Keep that prefix order when adding a level.
typedef struct _ATTRIBUTE_INFO_2 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
} ATTRIBUTE_INFO_2, *PATTRIBUTE_INFO_2;

typedef struct _ATTRIBUTE_INFO_3 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
  // Signed like the DEVMODE members of the same names, because a quality may be one of the
  // negative DMRES_* values.
  short dmPrintQuality;
  short dmYResolution;
} ATTRIBUTE_INFO_3, *PATTRIBUTE_INFO_3;

typedef struct _ATTRIBUTE_INFO_4 {
  DWORD dwJobNumberOfPagesPerSide;
  DWORD dwDrvNumberOfPagesPerSide;
  DWORD dwNupBorderFlags;
  DWORD dwJobPageOrderFlags;
  DWORD dwDrvPageOrderFlags;
  DWORD dwJobNumberOfCopies;
  DWORD dwDrvNumberOfCopies;
  DWORD dwColorOptimization;
  short dmPrintQuality;
  short dmYResolution;
  DWORD dwDuplexFlags;
  DWORD dwNupDirection;
  DWORD dwBookletFlags;
  DWORD dwScalingPercentX;
  DWORD dwScalingPercentY;
} ATTRIBUTE_INFO_4, *PATTRIBUTE_INFO_4;

// DrvQueryJobAttributes gets a plain byte pointer and no size, so dwLevel alone decides how much
// is written: 28, 32, 36 or 56 bytes for levels 1 to 4. A buffer sized for a lower level would be
// overrun.
static_assert(sizeof(ATTRIBUTE_INFO_1) == 28 && offsetof(ATTRIBUTE_INFO_1, dwDrvNumberOfCopies) == 24);
static_assert(sizeof(ATTRIBUTE_INFO_2) == 32 && offsetof(ATTRIBUTE_INFO_2, dwColorOptimization) == 28);
static_assert(sizeof(ATTRIBUTE_INFO_3) == 36 && offsetof(ATTRIBUTE_INFO_3, dmPrintQuality) == 32 &&
              offsetof(ATTRIBUTE_INFO_3, dmYResolution) == 34);
// The two shorts at 32 and 34 fill one DWORD slot, so the five DWORDs start at 36 without padding
// and end at 56.
static_assert(sizeof(ATTRIBUTE_INFO_4) == 56 && offsetof(ATTRIBUTE_INFO_4, dwDuplexFlags) == 36 &&
              offsetof(ATTRIBUTE_INFO_4, dwScalingPercentY) == 52);

// ---- Printer events (DrvPrinterEvent) ----
#define PRINTER_EVENT_CONFIGURATION_CHANGE 0
// Events are consecutive numbers, not bits. Compare them with ==, since 3 (INITIALIZE) would also
// match a bit test for 1 or 2.
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7
#define PRINTER_EVENT_CONFIGURATION_UPDATE 8

// Goes in the Flags argument of DrvPrinterEvent, not in DriverEvent, where 1 means
// PRINTER_EVENT_ADD_CONNECTION.
#define PRINTER_EVENT_FLAG_NO_UI 0x00000001

// ---- DEVMODE conversion (DrvConvertDevMode) ----
#define CDM_CONVERT 0x01
// These are fMode values of DrvConvertDevMode only. The DM_* modes reuse the numbers: 4 is
// CDM_DRIVER_DEFAULT here and DM_PROMPT for DrvDocumentProperties.
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// ---- Driver upgrade ----
typedef struct _DRIVER_UPGRADE_INFO_1 {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
} DRIVER_UPGRADE_INFO_1, *PDRIVER_UPGRADE_INFO_1;
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16);

// ---- Entry points a driver user-interface library exports ----
WINBASEAPI DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                              PDEVMODEW pDevMode);
// The spooler binds this one by ordinal 254. cchBufSize counts characters of pvOutput.
WINBASEAPI DWORD WINAPI DrvSplDeviceCaps(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                         DWORD cchBufSize, PDEVMODEW pDevMode);
WINBASEAPI LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
WINBASEAPI LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam);
// The output record comes before the input here, while DrvConvertDevMode takes the input first.
// Both have the same type, so the compiler does not notice a swap.
WINBASEAPI LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOutput,
                                             PDEVMODEW pdmInput, DWORD fMode);
WINBASEAPI LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, PWSTR pDeviceName,
                                                     PDEVMODEW pdmOutput, PDEVMODEW pdmInput);
WINBASEAPI BOOL WINAPI DrvPrinterEvent(PWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
WINBASEAPI BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                         DWORD fMode);
WINBASEAPI BOOL WINAPI DrvQueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevMode, DWORD dwLevel,
                                             LPBYTE lpAttributeInfo);
WINBASEAPI BOOL WINAPI DrvQueryColorProfile(HANDLE hPrinter, PDEVMODEW pdmSrc, ULONG ulQueryMode,
                                            VOID* pvProfileData, ULONG* pcbProfileData, ULONG* pflProfileData);
WINBASEAPI INT WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut);
// Level names the record behind the byte pointer; level 1 is DRIVER_UPGRADE_INFO_1.
WINBASEAPI BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo);
WINBASEAPI BOOL WINAPI DevQueryPrint(HANDLE hPrinter, LPDEVMODEW pDevMode, DWORD* pResID);
WINBASEAPI BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo);

// The same entries as the spooler finds them in a loaded library.
typedef DWORD (*PFN_DrvDeviceCapabilities)(HANDLE, PWSTR, WORD, PVOID, PDEVMODEW);
// An address looked up at run time is cast to these types unchecked, so change them together with
// the prototypes. This one has a DWORD before the DEVMODE that PFN_DrvDeviceCapabilities lacks.
typedef DWORD (*PFN_DrvSplDeviceCaps)(HANDLE, PWSTR, WORD, PVOID, DWORD, PDEVMODEW);
typedef LONG (*PFN_DrvDocumentPropertySheets)(PPROPSHEETUI_INFO, LPARAM);
typedef LONG (*PFN_DrvDevicePropertySheets)(PPROPSHEETUI_INFO, LPARAM);
typedef BOOL (*PFN_DrvPrinterEvent)(PWSTR, INT, DWORD, LPARAM);
typedef BOOL (*PFN_DrvConvertDevMode)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
