// The utility page: feed the tape (and cut it) through the printer, start the restart tool.
#include <prsht.h>

#include "driver/common/devmode.h"
#include "driver/ui/page_help.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/sheet_support.h"
#include "driver/ui/utility_page.h"

namespace {

constexpr int kFeedAndCutButton = 242, kFeedButton = 245, kRestartButton = 247;
constexpr BUTTON_ICONS kFeedAndCutIcons = {174, 172, 173};
constexpr BUTTON_ICONS kFeedIcons = {177, 175, 176};
constexpr int kHelpIds[] = {241, 242, 243, 244, 245, 246, 247, 0};

BOOL OnInitDialog(HWND page, LPARAM sheetPage) {
  // sheetPage arrives only with WM_INITDIALOG, so it is kept in the window for later messages.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage);
  const UI_CONTEXT* context = PageContext(page);
  if (context && !CanEditSheet(context)) DisableAllControls(page);
  // FALSE keeps the dialog manager from setting the default focus.
  return FALSE;
}

BOOL OnDrawItem(const DRAWITEMSTRUCT* item) {
  // Both feed buttons share this path and differ only in their icon set; any other item is left
  // unpainted, yet the message still counts as handled.
  if (item && (item->CtlID == kFeedAndCutButton || item->CtlID == kFeedButton)) {
    const BUTTON_ICONS& icons = item->CtlID == kFeedAndCutButton ? kFeedAndCutIcons : kFeedIcons;
    DrawButtonIcon(item, ButtonIconFor(item->itemAction, item->itemState, icons));
  }
  return TRUE;
}

BOOL OnNotify(HWND page, const NMHDR* header) {
  UI_CONTEXT* context = PageContext(page);
  if (!context) return FALSE;
  // An engaged result ends the handling even when its value is 0, so the switch sees only the
  // notifications that the shared handler leaves open.
  if (auto common = AnswerSheetNotification(page, context, header->code)) return static_cast<BOOL>(*common);
  switch (header->code) {
    case PSN_SETACTIVE:
      return TRUE;
    case PSN_KILLACTIVE:
      // Runs when the user leaves the page, and is skipped while the context has no DEVMODE.
      if (context->devMode) RefreshPublicDevMode(context);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL OnCommand(HWND page, int id) {
  const UI_CONTEXT* context = PageContext(page);
  switch (id) {
    case kFeedAndCutButton:
    case kFeedButton:
      // Button 242 passes cut 1 and button 245 passes cut 0. Without a context nothing is fed, but
      // the command is still reported as handled.
      if (context) RequestTapeFeed(page, context, id == kFeedAndCutButton ? 1 : 0);
      return TRUE;
    case kRestartButton:
      // Needs no context, so the restart button works even when PageContext returns null.
      LaunchRestartTool();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK UtilityPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Help is tried before the page's own handlers; whatever it answers, zero included, is returned
  // as it is.
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kHelpIds)) return *help;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(page, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_NOTIFY:
      return lParam ? OnNotify(page, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND:
      // The low word of wParam is the control id; the notification code in the high word is not
      // looked at.
      return OnCommand(page, LOWORD(wParam));
    default:
      return FALSE;
  }
}
