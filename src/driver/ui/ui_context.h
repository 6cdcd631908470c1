// The state of one open property sheet: the printer, the DEVMODE being edited and its saved copy, the
// pages to add and what the property-sheet library needs for them, the option-item tables, and the
// fields the pages keep between their messages. It lives in a private heap of its own; its address is
// the sheet's user data and every page's lParam.
#pragma once
#include <cstddef>

#include <windows.h>
#include <compstui.h>
#include <winddiui.h>

#include "driver/common/private_devmode.h"
#include "driver/ui/option_tables.h"

inline constexpr int kMaxSheetPages = 20;
inline constexpr int kSheetNameChars = 260;

// Page kinds: the property-sheet library's own four, and the driver's dialog pages.
inline constexpr UINT64 kPageStandardDocument = 1;
inline constexpr UINT64 kPageAdvancedDocument = 2;
inline constexpr UINT64 kPageStandardPrinter = 3;
inline constexpr UINT64 kPageTreeView = 4;
inline constexpr UINT64 kPageDialog = 5;

// SHEET_PAGE.flags of a dialog page.
inline constexpr UINT32 kPageHasHelp = 0x1;
inline constexpr UINT32 kPageHasIcon = 0x2;
inline constexpr UINT32 kPageHasModule = 0x4;

// Sheet kinds.
inline constexpr INT32 kSheetDocument = 0;
inline constexpr INT32 kSheetAdvancedDocument = 1;
inline constexpr INT32 kSheetUserDefault = 2;
inline constexpr INT32 kSheetPrinter = 3;

struct SHEET_PAGE {
  UINT64 kind;
  DLGPROC dialogProc;
  UINT32 templateId;
  HMODULE resourceModule;
  UINT16 iconId;
  UINT32 flags;
  _CPSUICALLBACK callback;
  WCHAR callerName[kSheetNameChars];
  WCHAR optItemName[kSheetNameChars];
  UINT32 sheetIconId;
  WCHAR tabName[kSheetNameChars];
  UINT32 permissionFlags;  // bit 0 grant the update permission, bit 1 withdraw it
};
static_assert(offsetof(SHEET_PAGE, templateId) == 16 && offsetof(SHEET_PAGE, resourceModule) == 24);
static_assert(offsetof(SHEET_PAGE, iconId) == 32 && offsetof(SHEET_PAGE, flags) == 36);
static_assert(offsetof(SHEET_PAGE, callerName) == 48 && offsetof(SHEET_PAGE, optItemName) == 568);
static_assert(offsetof(SHEET_PAGE, sheetIconId) == 1088 && offsetof(SHEET_PAGE, tabName) == 1092);
static_assert(offsetof(SHEET_PAGE, permissionFlags) == 1612 && sizeof(SHEET_PAGE) == 1616);

struct PAGE_REGISTRATION {
  UINT64 handle;  // what the property-sheet library returned when the page was added
  COMPROPSHEETUI sheet;
  DLGPAGE dialogPage;
};
static_assert(offsetof(PAGE_REGISTRATION, dialogPage) == 136 && sizeof(PAGE_REGISTRATION) == 176);

#if defined(ORBELL_MODEL_A)
// The last half-cut depth and automatic power-off read from or written to the printer.
struct ADVANCED_SETTINGS {
  INT32 halfCutDepth;  // 1 to 7
  INT32 autoPowerOff;  // 1 on, 0 off
};
static_assert(sizeof(ADVANCED_SETTINGS) == 8);

// The frames of one device-settings read or write, rebuilt before each.
struct DEVICE_SETTING_FRAMES {
  BYTE replyHead[9];
  BYTE acknowledgement[13];
  BYTE query[256];
  BYTE prepare[256];
  BYTE settingFrame[256];
};
static_assert(offsetof(DEVICE_SETTING_FRAMES, query) == 22 && sizeof(DEVICE_SETTING_FRAMES) == 790);
#endif

struct UI_CONTEXT {
  UI_CONTEXT* self;
  UINT32 size;
  INT32 pageCount;
  SHEET_PAGE pages[kMaxSheetPages];
  HANDLE printerHandle;  // the caller's: never closed here
  WCHAR printerName[kSheetNameChars];
  WCHAR helpFile[kSheetNameChars];
  INT32 canEdit;
  UINT32 fModeCopy;
  INT32 sheetKind;
  DEVMODE_BUFFER* devMode;         // workDevMode
  DEVMODE_BUFFER* initialDevMode;  // savedDevMode
  INT32 buildState;
  HANDLE contextHeap;
  HANDLE tableHeap;
  DEVMODE_BUFFER savedDevMode;
  DEVMODE_BUFFER workDevMode;
  PAGE_REGISTRATION registrations[kMaxSheetPages];
  PFNCOMPROPSHEET pfnComPropSheet;
  HANDLE hComPropSheet;
  OPTION_TABLES tables;
  INT16 updatingLength;
  INT32 lengthEdited;
#if defined(ORBELL_MODEL_A)
  HANDLE deviceSessionPrinter;
  INT32 deviceSessionCount;
  ADVANCED_SETTINGS advancedSettings;
  DEVICE_SETTING_FRAMES settingFrames;
#endif
  UI_CONTEXT* selfCheck;
};
static_assert(offsetof(UI_CONTEXT, pages) == 16 && offsetof(UI_CONTEXT, printerHandle) == 32336);
static_assert(offsetof(UI_CONTEXT, printerName) == 32344 && offsetof(UI_CONTEXT, helpFile) == 32864);
static_assert(offsetof(UI_CONTEXT, canEdit) == 33384 && offsetof(UI_CONTEXT, sheetKind) == 33392);
static_assert(offsetof(UI_CONTEXT, devMode) == 33400 && offsetof(UI_CONTEXT, buildState) == 33416);
static_assert(offsetof(UI_CONTEXT, contextHeap) == 33424 && offsetof(UI_CONTEXT, savedDevMode) == 33440);
#if defined(ORBELL_MODEL_A)
static_assert(offsetof(UI_CONTEXT, workDevMode) == 36136 && offsetof(UI_CONTEXT, registrations) == 38832);
static_assert(offsetof(UI_CONTEXT, pfnComPropSheet) == 42352 && offsetof(UI_CONTEXT, tables) == 42368);
static_assert(offsetof(UI_CONTEXT, updatingLength) == 42520 && offsetof(UI_CONTEXT, lengthEdited) == 42524);
static_assert(offsetof(UI_CONTEXT, deviceSessionPrinter) == 42528 && offsetof(UI_CONTEXT, advancedSettings) == 42540);
static_assert(offsetof(UI_CONTEXT, settingFrames) == 42548 && offsetof(UI_CONTEXT, selfCheck) == 43344);
static_assert(sizeof(UI_CONTEXT) == 43352);
#else
static_assert(offsetof(UI_CONTEXT, workDevMode) == 36120 && offsetof(UI_CONTEXT, registrations) == 38800);
static_assert(offsetof(UI_CONTEXT, pfnComPropSheet) == 42320 && offsetof(UI_CONTEXT, tables) == 42336);
static_assert(offsetof(UI_CONTEXT, updatingLength) == 42488 && offsetof(UI_CONTEXT, lengthEdited) == 42492);
static_assert(offsetof(UI_CONTEXT, selfCheck) == 42496 && sizeof(UI_CONTEXT) == 42504);
#endif

// From the document header when it is given, else the device header; NULL with neither, when memory
// runs out, when the DEVMODE cannot be merged, or after a build error (which it reports in a message
// box).
UI_CONTEXT* BuildUiContext(const DOCUMENTPROPERTYHEADER* document, const DEVICEPROPERTYHEADER* device);
// Destroys the table heap and the context heap; the record is gone afterwards.
void ReleaseUiContext(UI_CONTEXT* context);
// The sheet callbacks' test before every use: a record that fails it is never touched.
bool IsValidUiContext(const UI_CONTEXT* context);

// The steps of the build, for the sheet callbacks and the tests.
// A zeroed record in a new private heap of the record's size, with self, size, selfCheck and
// contextHeap set; NULL when the heap or the record cannot be made.
UI_CONTEXT* AllocUiContext();
// One zero-filled allocation in a new private heap, cut into the seven tables; false when either fails.
bool AllocOptionTables(UI_CONTEXT* context, const OPTION_TABLE_CAPACITIES& capacity);
// The page list of the context's sheet kind.
void FillPageList(UI_CONTEXT* context);
// Adds each dialog page's header item and fills every page's registration, then marks the context
// built. On a build error it shows the error, releases the context and returns NULL.
UI_CONTEXT* FinishUiContext(UI_CONTEXT* context);
// The build-error message box of the context's state.
void ShowBuildError(const UI_CONTEXT* context);

// Every dialog page takes module as its resource module; 0 when no module is given.
int SetPagesResourceModule(UI_CONTEXT* context, HMODULE module);
// The page's resource module, or this library's module when it has none.
HMODULE GetPageModule(const SHEET_PAGE* page);

// Plain accessors.
inline int GetPageCount(const UI_CONTEXT* c) { return c->pageCount; }
inline HANDLE GetContextPrinter(const UI_CONTEXT* c) { return c->printerHandle; }
inline LPCWSTR GetContextPrinterName(const UI_CONTEXT* c) { return c->printerName; }
inline DEVMODE_BUFFER* GetContextDevMode(const UI_CONTEXT* c) { return c->devMode; }
inline int GetSheetKind(const UI_CONTEXT* c) { return c->sheetKind; }
inline int GetBuildState(const UI_CONTEXT* c) { return c->buildState; }
inline bool HasBuildState(const UI_CONTEXT* c) { return c->buildState != 0; }
inline bool CanEditSheet(const UI_CONTEXT* c) { return c->canEdit != 0; }
