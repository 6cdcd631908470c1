/*
 * Serves the document and printer property sheets through one callback, called once per reason.
 * The first call builds the UI_CONTEXT, adds its pages and leaves the context in UserData, where
 * the later calls find it. Closing with OK either copies the edited DEVMODE to the caller or
 * stores it with the printer and broadcasts the change, and the destroy call releases the context.
 * A document call without sheet info shows nothing and just answers the DEVMODE size or a merged
 * DEVMODE.
 */
#include "driver/ui/sheet_callbacks.h"

#include <prsht.h>
#include <winddiui.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/module_info.h"
#include "driver/common/os_version.h"
#include "driver/ui/ui_context.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

constexpr LONG kDevModeSize = static_cast<LONG>(sizeof(PRIVATE_DEVMODE));
constexpr WORD kHeaderFlags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr UINT kPrinterTitleId = 64717;
constexpr ULONG_PTR kSheetIconId = 64062;  // an icon of the property-sheet library
constexpr UINT kBroadcastTimeoutMs = 300;
WCHAR kNoTitle[1] = {0};

// The DEVMODE-only call: the size the caller must give, or the merged DEVMODE copied out. The update bit
// never stores the printer's data here.
LONG AnswerDevModeOnly(DOCUMENTPROPERTYHEADER* header) {
  if (!header) return -1;
  // Set ahead of every early return, so a caller asking only for the size finds it in the header
  // too.
  header->cbOut = kDevModeSize;
  if (header->fMode == 0 || !header->pdmOut) return kDevModeSize;
  if (!(header->fMode & (DM_UPDATE | DM_COPY))) return 1;
  return GetMergedDevMode(header->pdmOut, header->pdmIn, header->hPrinter, header->pszPrinterName,
                          DM_IN_BUFFER | DM_OUT_BUFFER)
             ? 1
             : 0;
}

PROPSHEETPAGEW PageRecord(UI_CONTEXT* c, const SHEET_PAGE& page) {
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof p;
  if (page.flags & kPageHasHelp) p.dwFlags |= PSP_HASHELP;
  if (page.flags & kPageHasIcon) p.dwFlags |= PSP_USEICONID;
  p.hInstance = (page.flags & kPageHasModule) ? page.resourceModule : GetDriverModule();
  p.pszTemplate = MAKEINTRESOURCEW(page.templateId);
  p.pszIcon = MAKEINTRESOURCEW(page.iconId);
  p.pfnDlgProc = page.dialogProc;
  // The page's dialog procedure gets the shared context through this parameter.
  p.lParam = reinterpret_cast<LPARAM>(c);
  return p;
}

// One page handed to the library; the library's handle for it, 0 when it was not taken.
LONG_PTR AddPage(UI_CONTEXT* c, int i, int os) {
  const SHEET_PAGE& page = c->pages[i];
  // A dialog page goes in as a ready-made page handle when it has flags or the system is new
  // enough; other pages go through their registration record.
  if (page.kind == kPageDialog && (page.flags != 0 || os >= kOsXpUntested)) {
    PROPSHEETPAGEW record = PageRecord(c, page);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&record);
    if (!handle) return 0;
    LONG_PTR added = c->pfnComPropSheet(c->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0);
    if (!added) DestroyPropertySheetPage(handle);  // not taken: still ours
    return added;
  }
  LONG count = 0;
  return c->pfnComPropSheet(c->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                            reinterpret_cast<LPARAM>(&c->registrations[i].sheet), reinterpret_cast<LPARAM>(&count));
}

LONG Initialise(PPROPSHEETUI_INFO info, UI_CONTEXT* c) {
  c->pfnComPropSheet = info->pfnComPropSheet;
  c->hComPropSheet = info->hComPropSheet;
  int os = GetOsVersionCode();
  for (int i = 0; i < c->pageCount; ++i) {
    LONG_PTR handle = AddPage(c, i, os);
    if (!handle) {
      // The context is not in UserData yet, so no later call could release it; it has to go here.
      ReleaseUiContext(c);
      return -1;
    }
    c->registrations[i].handle = static_cast<UINT64>(handle);
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(c);
  info->Result = 0;
  return 1;
}

LONG DescribeHeader(PPROPSHEETUI_INFO_HEADER header, bool printerSheet) {
  if (!header) return -1;
  // Without an Apply button the edits take effect only when the sheet is closed.
  header->Flags = kHeaderFlags;
  header->pTitle = printerSheet ? const_cast<LPWSTR>(MAKEINTRESOURCEW(kPrinterTitleId)) : kNoTitle;
  header->hInst = GetDriverModule();
  header->IconID = kSheetIconId;
  return 1;
}

// OK copies the edited DEVMODE out, when the caller asked for it back.
void CopyResultOut(UI_CONTEXT* c, const DOCUMENTPROPERTYHEADER* header, LRESULT result) {
  if (!header->pdmOut || result != CPSUI_OK || !(header->fMode & (DM_UPDATE | DM_COPY))) return;
  // The public fields are rebuilt before the copy, so the caller gets them in step with the
  // private ones.
  InitPublicDevMode(c->devMode, header->pszPrinterName);
  // The caller's buffer must hold a whole PRIVATE_DEVMODE, the size AnswerDevModeOnly reports.
  std::memcpy(header->pdmOut, c->devMode, kDevModeSize);
}

// The printer's name as the spooler reports it; empty when it cannot be read.
std::u16string SpoolerPrinterName(HANDLE printer) {
  DWORD needed = 0;
  if (GetPrinterW(printer, 4, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  auto info = AllocGlobalBlock<BYTE>(needed);
  if (!info || !GetPrinterW(printer, 4, info.get(), needed, &needed)) return {};
  LPCWSTR name = reinterpret_cast<const PRINTER_INFO_4W*>(info.get())->pPrinterName;
  // Copied into a string because the name lies inside the block that is freed on return.
  return name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string();
}

// OK stores the printer's data and tells every top-level window that the printer's defaults changed.
// The windows told read the printer's name from the message; the legacy entry's header names none, so
// the spooler is asked for it then.
void StorePrinterResult(UI_CONTEXT* c, const DEVICEPROPERTYHEADER* header, LRESULT result) {
  if (result != CPSUI_OK) return;
  std::u16string name =
      header->pszPrinterName ? std::u16string(reinterpret_cast<const char16_t*>(header->pszPrinterName)) : u"";
  if (name.empty()) name = SpoolerPrinterName(header->hPrinter);
  LPCWSTR printerName = reinterpret_cast<LPCWSTR>(name.c_str());
  InitPublicDevMode(c->devMode, printerName);
  // Stored before the broadcast, so a window that reads the printer's data on the message finds
  // the new values.
  WritePrivateDevModeValue(c->devMode, header->hPrinter);
  // With no name there is nothing to tell the windows; the data is stored all the same.
  if (name.empty()) return;
  DWORD_PTR answer = 0;
  // The call waits for the windows, so the name's memory stays valid while they read it; the
  // timeout applies to each window in turn, and hung ones are skipped.
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printerName), SMTO_ABORTIFHUNG,
                      kBroadcastTimeoutMs, &answer);
}

template <class Header>
LONG ServeSheet(PPROPSHEETUI_INFO info, LPARAM lParam, bool printerSheet) {
  if (!info || !info->lParamInit) return -1;
  auto* header = reinterpret_cast<Header*>(info->lParamInit);
  UI_CONTEXT* c = nullptr;
  if (info->Reason == PROPSHEETUI_REASON_INIT) {
    if constexpr (std::is_same_v<Header, DOCUMENTPROPERTYHEADER>) c = BuildUiContext(header, nullptr);
    else c = BuildUiContext(nullptr, header);
  } else {
    c = reinterpret_cast<UI_CONTEXT*>(info->UserData);
  }
  // Covers both a context just built and one taken from UserData.
  if (!IsValidUiContext(c)) return -1;
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: return Initialise(info, c);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return DescribeHeader(reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam), printerSheet);
    case PROPSHEETUI_REASON_DESTROY:
      ReleaseUiContext(c);
      // Cleared so that a later call cannot pick up the released context.
      info->UserData = 0;
      return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* set = reinterpret_cast<PSETRESULT_INFO>(lParam);
      if (!set) return -1;
      if constexpr (std::is_same_v<Header, DOCUMENTPROPERTYHEADER>) CopyResultOut(c, header, set->Result);
      else StorePrinterResult(c, header, set->Result);
      // Hands the sheet's result on to whoever opened it; RunPropertySheet returns this value.
      info->Result = static_cast<ULONG_PTR>(set->Result);
      return 1;
    }
    default: return -1;
  }
}

}  // namespace

LONG DocumentSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  if (!info) return AnswerDevModeOnly(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam));
  return ServeSheet<DOCUMENTPROPERTYHEADER>(info, lParam, false);
}

// Has no DEVMODE-only form: a null info is answered with -1.
LONG DeviceSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam) {
  return ServeSheet<DEVICEPROPERTYHEADER>(info, lParam, true);
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DocumentSheetCallback(pPSUIInfo, lParam);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  return DeviceSheetCallback(pPSUIInfo, lParam);
}
