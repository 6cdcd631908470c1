// The options page: how the tape is cut, the printer's confirmations, usage information, the print
// speed and the shift of the cut-label position. It edits the sheet's DEVMODE; its cut controls
// follow the tape chosen on the paper page each time the page is shown.
#include <commctrl.h>
#include <prsht.h>

#include <array>

#include "driver/common/model.h"
#include "driver/common/print_log.h"
#include "driver/ui/options_page.h"
#include "driver/ui/page_help.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/sheet_support.h"

namespace {

// The controls that offer help on a right click (1100 and 1101 name no control of the page).
constexpr int kHelpIds[] = {231,  232,  233,  234,  1131, 1132, 1156, 1133, 1130, 235,  236,  1100, 1101, 1111,
                            1113, 1114, 1155, 1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124, 195,  0};
// Model B shows no cut-label position.
constexpr std::array<int, 9> kPositionGroup{1115, 1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124};
// A click on one of these has no effect on other controls, so Command only marks the page changed;
// StoreOptionsPage reads their states when the page is left.
constexpr std::array<int, 8> kChangeOnlyButtons{235, 236, 1111, 1113, 1114, 1127, 1155, 1156};
constexpr int kLastScrollCode = TB_ENDTRACK;

// The steps build on each other: lists and slider ranges must exist before FillOptionsPage selects
// rows and positions in them, and the DEVMODE corrections must come before it so that the controls
// show the corrected values.
void Initialise(HWND page, LPARAM sheetPage) {
  // Stored first because PageContext reads the sheet's context back through this slot.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage);
  UI_CONTEXT* context = PageContext(page);
  if (!context) return;
  FillOptionLists(page);
  if (context->sheetKind > kSheetAdvancedDocument) EnableWindow(GetDlgItem(page, kOptionsPriorityCheck), FALSE);
  // May clear confirmTapeWidth, so it has to run before the check boxes are filled.
  ReadPerUserValue(context);
  PRIVATE_DEVMODE& dm = context->devMode->dm;
  if (dm.usageLogFlag == kUsageLogUnknown) dm.usageLogFlag = QueryUsageLogFlag(context->printerHandle, kUsageLogPrinterDataMode);
  FillOptionsPage(context->devMode, page, context);
  // Comes after the rules that FillOptionsPage runs. They enable controls only when canEdit is 1,
  // so a later PSN_SETACTIVE does not undo this lock.
  if (context->canEdit == 0) DisableAllControls(page);
  if constexpr (!kModelA)
    for (int id : kPositionGroup) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}

void ShowCutState(HWND page, const UI_CONTEXT* context) {
  ShowCutIcon(page, context);
  ShowCatchPrintNotice(page, context);
}

// A user's change of one of the cut lists.
void CutListChanged(HWND page, int id, UI_CONTEXT* context) {
  if (id == kTapeCutList) {
    const PRIVATE_DEVMODE& dm = context->devMode->dm;
    // Compares the table's value, not the row number, with 2 for no cut.
    if (CutValueOf(SelectedRow(page, kTapeCutList, dm.tapeCutIndex), dm) == 2)
      ForceNoHalfCut(page);
    else
      ApplyHalfCutRule(page, context);
  } else if (id == kHalfCutContinuousList) {
    ApplyHalfCutRule(page, context);
  }
  ApplyContinuousRule(page, context);
  if (id == kHalfCutContinuousList) ApplyTapeCutRule(page, context);
  ShowCutState(page, context);
  MarkPageChanged(page);
}

bool IsChangeOnlyButton(int id) {
  for (int b : kChangeOnlyButtons)
    if (b == id) return true;
  return false;
}

// The null test matters because GetDlgItem returns null for an absent control, which would
// otherwise equal a null scroll-bar handle.
bool IsShiftSlider(HWND page, HWND control) {
  return control && (control == GetDlgItem(page, kShiftWidthSlider) || control == GetDlgItem(page, kShiftLengthSlider));
}

// Returns TRUE for the page's own controls even when the notification code needs no action, and
// FALSE for other ids.
INT_PTR Command(HWND page, WPARAM wp, UI_CONTEXT* context) {
  int id = LOWORD(wp), code = HIWORD(wp);
  bool list = id == kTapeCutList || id == kHalfCutList || id == kHalfCutContinuousList;
  bool button = id == kCatchPrintCheck || id == kOptionDefaultsButton || IsChangeOnlyButton(id);
  if (!list && !button) return FALSE;
  if (list && code == CBN_SELCHANGE) {
    CutListChanged(page, id, context);
  } else if (button && code == BN_CLICKED) {
    if (id == kOptionDefaultsButton) {
      RestoreOptionDefaults(page, context);
      // Leaves before MarkPageChanged below, because RestoreOptionDefaults marks the page itself,
      // and only when something differed from the defaults.
      return TRUE;
    }
    if (id == kCatchPrintCheck) ShowCutState(page, context);
    MarkPageChanged(page);
  }
  return TRUE;
}

INT_PTR Notify(HWND page, const NMHDR* header, UI_CONTEXT* context) {
  if (auto common = AnswerSheetNotification(page, context, header->code)) return *common;
  switch (header->code) {
    case PSN_SETACTIVE:
      // The half-cut rule goes first, since it may change a selection the next rule reads: on a
      // die-cut tape it selects row 1, and the continuous list, which needs row 0, is then locked.
      ApplyHalfCutRule(page, context);
      ApplyContinuousRule(page, context);
      ApplyTapeCutRule(page, context);
      ShowCutState(page, context);
      ApplyPositionRule(page, context);
      return FALSE;
    case PSN_KILLACTIVE:
      StoreOptionsPage(page, context);
      // The FALSE in DWLP_MSGRESULT lets the sheet leave the page; the TRUE returned below only
      // says the message was handled.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled before the context lookup, because this message brings the pointer that the lookup
  // needs.
  if (message == WM_INITDIALOG) {
    Initialise(page, lParam);
    return TRUE;
  }
  UI_CONTEXT* context = PageContext(page);
  if (!context) return FALSE;
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kHelpIds)) return *help;
  switch (message) {
    case WM_COMMAND:
      return Command(page, wParam, context);
    case WM_HSCROLL:
      // Trackbars report through WM_HSCROLL with their handle in lParam and the code in the low
      // word; TB_ENDTRACK is the highest trackbar code.
      if (LOWORD(wParam) > kLastScrollCode || !IsShiftSlider(page, reinterpret_cast<HWND>(lParam))) return FALSE;
      MarkPageChanged(page);
      return TRUE;
    case WM_NOTIFY:
      return lParam ? Notify(page, reinterpret_cast<const NMHDR*>(lParam), context) : FALSE;
    default:
      return FALSE;
  }
}
