// DeviceCapabilitiesW and DocumentPropertiesW: answered by the printer's user-interface library, loaded
// for the call.
#include <compstui.h>
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "spool/driver_ui.h"
#include "spool/printer_handles.h"
#include "spool/spool_call.h"

namespace winplat::spool {
namespace {

// A printer handle of our own, opened by name with the default access and closed with the object.
class OwnHandle {
 public:
  explicit OwnHandle(LPCWSTR name) {
    std::u16string n = name ? name : u"";
    if (!name || !OpenPrinterW(n.data(), &h_, nullptr)) h_ = nullptr;
  }
  ~OwnHandle() {
    if (h_) ClosePrinter(h_);
  }
  OwnHandle(const OwnHandle&) = delete;
  OwnHandle& operator=(const OwnHandle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_ = nullptr;
};

typedef LONG (*PFN_CommonPropertySheetUIW)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// The document sheet, run by the common property-sheet library over the driver's callback: IDOK, or
// IDCANCEL when the user cancelled it.
LONG prompt(HWND hWnd, PFN_DrvDocumentPropertySheets sheets, DOCUMENTPROPERTYHEADER& header) {
  HMODULE compstui = LoadLibraryW(u"compstui.dll");
  if (!compstui) return -1;
  auto run = reinterpret_cast<PFN_CommonPropertySheetUIW>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
  DWORD result = 0;
  LONG rc = run ? run(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result) : -1;
  DWORD error = GetLastError();
  FreeLibrary(compstui);
  SetLastError(error);
  if (rc < 0) return -1;
  return result == CPSUI_CANCEL ? IDCANCEL : IDOK;
}

LONG document_properties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW out, PDEVMODEW in, DWORD fMode) {
  OwnHandle own(hPrinter ? nullptr : pDeviceName);
  HANDLE h = hPrinter ? hPrinter : own.get();
  if (!h) {  // OpenPrinterW's error, or no printer named at all
    if (!pDeviceName) SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  auto handle = printer_handle(h);
  if (!handle) return -1;
  auto rec = handle_printer(*handle);
  if (!rec) return -1;
  if ((fMode & DM_OUT_BUFFER) && !out) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  DriverUi ui(*rec);
  auto sheets = reinterpret_cast<PFN_DrvDocumentPropertySheets>(ui.entry("DrvDocumentPropertySheets"));
  if (!sheets) return -1;
  std::u16string name = pDeviceName ? std::u16string(wview(pDeviceName)) : rec->name;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = h;
  header.pszPrinterName = name.data();
  LONG size = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (fMode == 0 || size <= 0) return size;
  header.pdmIn = (fMode & DM_IN_BUFFER) ? in : nullptr;
  header.pdmOut = (fMode & DM_OUT_BUFFER) ? out : nullptr;
  header.cbOut = header.pdmOut ? DWORD(size) : 0;
  header.fMode = fMode;
  if (fMode & DM_IN_PROMPT) return prompt(hWnd, sheets, header);
  return sheets(nullptr, reinterpret_cast<LPARAM>(&header));
}

int device_capabilities(LPCWSTR pDevice, WORD fwCapability, LPWSTR pOutput, const DEVMODEW* pDevMode) {
  if (!pDevice) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  OwnHandle own(pDevice);
  if (!own.get()) return -1;
  auto handle = printer_handle(own.get());
  auto rec = handle ? handle_printer(*handle) : std::nullopt;
  if (!rec) return -1;
  DriverUi ui(*rec);
  auto caps = reinterpret_cast<PFN_DrvDeviceCapabilities>(ui.entry("DrvDeviceCapabilities"));
  if (!caps) return -1;
  std::u16string name(wview(pDevice));
  return int(caps(own.get(), name.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode)));
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                PDEVMODEW pDevModeInput, DWORD fMode) {
  return winplat::edge::call("DocumentPropertiesW", LONG(-1), kInternalError, [&] {
    return document_properties(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput, fMode);
  });
}

int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                               const DEVMODEW* pDevMode) {
  return winplat::edge::call("DeviceCapabilitiesW", -1, kInternalError,
                             [&] { return device_capabilities(pDevice, fwCapability, pOutput, pDevMode); });
}
