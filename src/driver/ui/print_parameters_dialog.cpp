/*
 * Runs a property page that edits no settings itself: it greys its button for network printers,
 * locks its controls when the user may not edit, and opens the About box. WM_INITDIALOG ties the
 * page to its UI_CONTEXT, and the messages after it work on that context. Notifications go first
 * to the answers shared by the sheet's pages, and leaving the page refreshes the public DEVMODE.
 */
#include "driver/ui/print_parameters_dialog.h"

#include <prsht.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/module_info.h"
#include "driver/ui/about_dialog.h"
#include "driver/ui/page_help.h"
#include "driver/ui/sheet_support.h"

namespace {

// A printer connection's parameters belong to its server, so the button is offered for local printers
// only; when the attributes cannot be read it stays offered.
bool IsNetworkPrinter(HANDLE printer) {
  DWORD needed = 0;
  // The first call passes no buffer and is expected to fail with the needed size; any other
  // outcome counts as not a network printer.
  if (GetPrinterW(printer, 4, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return false;
  auto info = AllocGlobalBlock<BYTE>(needed);
  if (!info) return false;
  if (!GetPrinterW(printer, 4, info.get(), needed, &needed)) return false;
  return (reinterpret_cast<const PRINTER_INFO_4W*>(info.get())->Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0;
}

INT_PTR Initialise(HWND page, LPARAM lParam) {
  // Stored first, because PageContext is handed only the window to find the context by.
  SetWindowLongPtrW(page, DWLP_USER, lParam);
  UI_CONTEXT* c = PageContext(page);
  if (!c) return TRUE;
  if (IsNetworkPrinter(c->printerHandle)) EnableWindow(GetDlgItem(page, kPrintParametersButtonId), FALSE);
  if (!c->canEdit) DisableAllControls(page);
  return TRUE;
}

INT_PTR Notify(HWND page, UI_CONTEXT* c, UINT code) {
  // A shared answer ends the handling here; the switch sees only the codes it left open.
  if (auto common = AnswerSheetNotification(page, c, code)) return *common;
  switch (code) {
    case PSN_SETACTIVE: return TRUE;
    case PSN_KILLACTIVE: RefreshPublicDevMode(c); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// The dialog lists no control with help of its own.
constexpr int kNoHelp[] = {0};

INT_PTR CALLBACK PrintParametersDialogProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Comes before the context check, since the page has no context until Initialise has stored its
  // parameter. Messages that arrive earlier get FALSE and so the default handling.
  if (message == WM_INITDIALOG) return Initialise(page, lParam);
  UI_CONTEXT* c = PageContext(page);
  if (!c) return FALSE;
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kNoHelp)) return *help;
  switch (message) {
    case WM_NOTIFY: return lParam ? Notify(page, c, reinterpret_cast<const NMHDR*>(lParam)->code) : FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) != kAboutCommandId) return FALSE;
      ShowAboutDialog(GetDriverModule(), page, reinterpret_cast<LPARAM>(c));
      return TRUE;
    default: return FALSE;
  }
}
