// Building a sheet's context from the document or device header the property-sheet library passes.
#include <winspool.h>

#include "driver/common/devmode.h"
#include "driver/common/os_version.h"
#include "driver/common/printer_info.h"
#include "driver/common/spooler_buffer.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/ui_context.h"

namespace {

constexpr DWORD kMergeDocument = kMergeModeWholeBuffer | DM_IN_BUFFER;

// The printer's name from its level-1 information; stays empty when the spooler has none.
void ReadPrinterName(HANDLE printer, LPWSTR out) {
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 1)) return;
  if (const auto* pi = info.as<PRINTER_INFO_1W>()) CopyString(out, kSheetNameChars, pi->pName);
}

// The shell of Windows 2000 opens the printer's default settings as a plain document sheet: the
// explorer, with the same DEVMODE in and out and no output size.
bool IsExplorerDefaultsCall(const DOCUMENTPROPERTYHEADER& h) {
  if (GetOsVersionCode() != kOs2000 || h.pdmIn != h.pdmOut || h.cbOut != 0) return false;
  WCHAR program[MAX_PATH + 1] = {};
  WCHAR explorer[MAX_PATH + 1] = {};
  if (!GetModuleFileNameW(nullptr, program, MAX_PATH)) return false;
  UINT n = GetWindowsDirectoryW(explorer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  AppendString(explorer, MAX_PATH, u"\\explorer.exe");
  return EqualNoCase(program, explorer) != 0;
}

INT32 DocumentSheetKind(const DOCUMENTPROPERTYHEADER& h) {
  if (h.fMode & DM_ADVANCED) return kSheetAdvancedDocument;
  if (h.fMode & DM_USER_DEFAULT) return kSheetUserDefault;
  return IsExplorerDefaultsCall(h) ? kSheetUserDefault : kSheetDocument;
}

DEVMODEW* ReadDocumentHeader(UI_CONTEXT* c, const DOCUMENTPROPERTYHEADER& h, DWORD* mode) {
  c->printerHandle = h.hPrinter;
  if (h.pszPrinterName)
    CopyString(c->printerName, kSheetNameChars, h.pszPrinterName);
  else if (h.hPrinter)
    ReadPrinterName(h.hPrinter, c->printerName);
  c->sheetKind = DocumentSheetKind(h);
  c->canEdit = (h.fMode & DM_NOPERMISSION) ? 0 : 1;
  c->fModeCopy = h.fMode;
  *mode = h.pdmIn ? kMergeDocument : kMergeModeWholeBuffer;
  return h.pdmIn;
}

void ReadDeviceHeader(UI_CONTEXT* c, const DEVICEPROPERTYHEADER& h) {
  c->printerHandle = h.hPrinter;
  if (h.pszPrinterName) CopyString(c->printerName, kSheetNameChars, h.pszPrinterName);
  c->sheetKind = kSheetPrinter;
  c->canEdit = (h.Flags & DPS_NOPERMISSION) ? 0 : 1;
  c->fModeCopy = 0;
}

int DialogPageCount(const UI_CONTEXT* c) {
  int n = 0;
  for (int i = 0; i < c->pageCount; ++i) n += c->pages[i].kind == kPageDialog ? 1 : 0;
  return n;
}

}  // namespace

UI_CONTEXT* BuildUiContext(const DOCUMENTPROPERTYHEADER* document, const DEVICEPROPERTYHEADER* device) {
  if (!document && !device) return nullptr;
  UI_CONTEXT* c = AllocUiContext();
  if (!c) return nullptr;
  DEVMODEW* input = nullptr;
  DWORD mode = kMergeModeWholeBuffer;
  LPWSTR headerName = nullptr;
  if (document) {
    input = ReadDocumentHeader(c, *document, &mode);
    headerName = document->pszPrinterName;
  } else {
    ReadDeviceHeader(c, *device);
    headerName = device->pszPrinterName;
  }
  // A failed merge leaves no DEVMODE worth showing, and OK would copy it out.
  if (!GetMergedDevMode(reinterpret_cast<DEVMODEW*>(&c->workDevMode), input, c->printerHandle, headerName, mode)) {
    ReleaseUiContext(c);
    return nullptr;
  }
  CopyDevModeBuffer(&c->savedDevMode, &c->workDevMode);
  c->devMode = &c->workDevMode;
  c->initialDevMode = &c->savedDevMode;
  FillPageList(c);
  UINT32 n = static_cast<UINT32>(DialogPageCount(c));
  if (!AllocOptionTables(c, OPTION_TABLE_CAPACITIES{n, n, n, 0, 0, 0, 0, 0})) {
    ReleaseUiContext(c);
    return nullptr;
  }
  c->buildState = 0;
  if (c->printerHandle) GetDriverFileName(c->printerHandle, c->helpFile, sizeof(c->helpFile), kItemHelpFile);
  return FinishUiContext(c);
}
