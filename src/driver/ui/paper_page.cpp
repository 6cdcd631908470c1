// The paper page's dialog procedure: setting the page up, and handing each command and notification
// to the part of the page it concerns.
#include <commctrl.h>
#include <prsht.h>

#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/ui/about_dialog.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/page_help.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/paper_page.h"
#include "driver/ui/sheet_support.h"
#include "driver/ui/ui_module.h"

using namespace paper;

namespace {

// The controls that offer help on a right click.
constexpr int kHelpIds[] = {198,  199, 200, 1098, 1099, 181, 182, 184, 183, 1136, 1135, 196,
                            187,  188, 189, 190,  1130, 191, 192, 193, 1159, 1160, 195, 0};

// Each row keeps its table index and carries its paper code as item data, so a selection leads to
// either. The entry whose stringId is 0 ends the table.
void FillTapeList(HWND page) {
  SendItem(page, kTapeList, CB_RESETCONTENT);
  for (int i = 0; kTapeTable[i].stringId != 0; ++i) {
    WCHAR name[260] = {};
    LoadPageString(static_cast<UINT>(kTapeTable[i].stringId), name, 260);
    SendItem(page, kTapeList, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
    SendItem(page, kTapeList, CB_SETITEMDATA, static_cast<WPARAM>(i), kTapeTable[i].paperCode);
  }
}

void FillMirrorList(HWND page) {
  SendItem(page, kMirrorList, CB_RESETCONTENT);
  for (int i = 0; kMirrorTable[i].stringId != 0; ++i) {
    WCHAR name[64] = {};
    LoadPageString(static_cast<UINT>(kMirrorTable[i].stringId), name, 64);
    SendItem(page, kMirrorList, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
  }
}

void SetUpDown(HWND page, int id, int buddy, int low, int high) {
  SendItem(page, id, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, buddy)));
  SendItem(page, id, UDM_SETBASE, 10);
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit in the high word, hence
  // the order high, low.
  SendItem(page, id, UDM_SETRANGE, 0, MAKELPARAM(high, low));
}

// Prepares lists, limits and ranges before FillPaperPage puts the DEVMODE's values into them.
// Without a context the page stays unfilled, and PaperPageProc ignores its later messages.
BOOL InitPage(HWND page, LPARAM sheetPage) {
  SetWindowLongPtrW(page, DWLP_USER, sheetPage);
  UI_CONTEXT* c = PageContext(page);
  if (!c) return TRUE;
  FillTapeList(page);
  SetUpDown(page, kLengthSpin, kLengthEdit, kMinLengthMm, kMaxLengthMm);
  SendItem(page, kLengthEdit, EM_LIMITTEXT, 4);
  // Initialised before the fill, since text set in the length edit sends EN_CHANGE back to this
  // page, where OnCommand passes it to OnLengthChanged.
  c->updatingLength = 0;
  // For a DEVMODE carrying this marker the length field, its label and its unit are locked; the
  // rest of the page stays as it is.
  if (c->devMode->dm.appMarker == kAppMarker)
    for (int id : {kLengthEdit, kLengthLabel, kLengthUnit}) EnableWindow(GetDlgItem(page, id), FALSE);
  FillMirrorList(page);
  if (c->sheetKind > kSheetAdvancedDocument) EnableWindow(GetDlgItem(page, kPriority), FALSE);
  SendItem(page, kCopiesEdit, EM_LIMITTEXT, 3);
  SetUpDown(page, kCopiesSpin, kCopiesEdit, kCopiesLow, kCopiesHigh);
  FillPaperPage(c->devMode, page);
  // Cleared only after the fill, so that notifications caused by filling the page do not count as
  // the user's edit.
  c->lengthEdited = 0;
  // Last, so that no earlier step can leave a control enabled for a caller who may not edit.
  if (!c->canEdit) DisableAllControls(page);
  return TRUE;
}

// The drop-down list as wide as its widest tape name.
void WidenTapeDropDown(HWND page) {
  HWND list = GetDlgItem(page, kTapeList);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  // A new memory DC has the system font, so the list's own font is selected to measure the names
  // as they are drawn. A null font means the list uses the system font already.
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR text[260] = {};
    auto chars = static_cast<int>(SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
    // CB_GETLBTEXT takes no buffer size, so the length is checked first: CB_ERR is negative, and
    // 260 or more characters would leave no room for the terminator.
    if (chars < 0 || chars >= 260) continue;
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    SIZE extent{};
    if (GetTextExtentPoint32W(dc, text, chars, &extent) && extent.cx > widest) widest = extent.cx;
  }
  SIZE space{};
  GetTextExtentPoint32W(dc, u" ", 1, &space);
  // One space of margin and both borders are added: a widest name of 120, a space of 4 and borders
  // of 1 give 126.
  int width = widest + space.cx + 2 * GetSystemMetrics(SM_CXBORDER);
  RECT dropped{};
  SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  auto itemHeight = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0));
  // A list too short for all its rows shows a scroll bar, which needs its own width: 20 rows of 16
  // take 320, more than a drop-down 200 high.
  if (dropped.bottom - dropped.top < count * itemHeight) width += GetSystemMetrics(SM_CXVSCROLL);
  // The list is only ever widened; one that is already wide enough keeps its width.
  if (dropped.right - dropped.left < width) SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
  // The font belongs to the list, so it is taken out of the DC and not deleted.
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
}

// TRUE for the commands the page acts on.
BOOL OnCommand(HWND page, UI_CONTEXT* c, int id, int code) {
  switch (id) {
    case kTapeList:
      if (code == CBN_SELCHANGE) OnTapeChanged(page, c);
      if (code == CBN_DROPDOWN) WidenTapeDropDown(page);
      return TRUE;
    case kTapeQuery:
      QueryLoadedTape(page, c);
      return TRUE;
    case kRemainingQuery:
      // Other models do nothing here but still count the command as handled.
      if constexpr (kModelA) QueryRemainingTape(page, c);
      return TRUE;
    case kPortrait:
    case kLandscape:
      if (code == BN_CLICKED) ShowOrientationIcon(page), MarkPageChanged(page);
      return TRUE;
    case kMirrorList:
      if (code == CBN_SELCHANGE) ShowPrintSettingsIcon(page), MarkPageChanged(page);
      return TRUE;
    case kCopiesEdit:
      if (code == EN_CHANGE) ShowPrintSettingsIcon(page), MarkPageChanged(page);
      return TRUE;
    case kLengthEdit:
      // Typing sends EN_CHANGE for each change of the text, so a half-typed length passes here;
      // EN_KILLFOCUS comes once the user leaves the field.
      if (code == EN_CHANGE) OnLengthChanged(page, c);
      if (code == EN_KILLFOCUS) OnLengthKillFocus(page, c);
      return TRUE;
    case kAutoCut:
      if (code == BN_CLICKED) OnAutoCutClicked(page, c);
      return TRUE;
    case kWinder:
      if (code == BN_CLICKED) MarkPageChanged(page);
      return TRUE;
    case kAbout:
      ShowAboutDialog(GetUiModuleHandle(), page, reinterpret_cast<LPARAM>(c));
      return TRUE;
    case kDefaults:
      if (code == BN_CLICKED) RestorePaperDefaults(page, c);
      return TRUE;
    default:
      return FALSE;
  }
}

// A dialog procedure's return value only says that the message was handled; the sheet reads the
// real answer from DWLP_MSGRESULT.
INT_PTR Answer(HWND page, LONG_PTR result) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR OnNotify(HWND page, UI_CONTEXT* c, NMHDR* header) {
  // Notifications common to all pages are settled first; only those it gives no answer for reach
  // the switch.
  if (auto common = AnswerSheetNotification(page, c, header->code)) return *common;
  switch (header->code) {
    case UDN_DELTAPOS:
      // Only the length spin gets special treatment. FALSE lets the up-down control go on with the
      // change, using the delta then in the structure.
      if (header->idFrom == static_cast<UINT_PTR>(kLengthSpin)) OnLengthSpin(page, reinterpret_cast<NMUPDOWN*>(header));
      return FALSE;
    case PSN_KILLACTIVE:
      // TRUE in the result keeps the page active, so when WritePaperPage reports failure the user
      // stays on it; success gives FALSE and lets the sheet move on.
      return Answer(page, WritePaperPage(page, c) ? FALSE : TRUE);
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK PaperPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Must precede the context lookup: InitPage stores the pointer that PageContext reads, and
  // messages arriving before it get FALSE.
  if (message == WM_INITDIALOG) return InitPage(page, lParam);
  UI_CONTEXT* c = PageContext(page);
  if (!c) return FALSE;
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kHelpIds)) return *help;
  switch (message) {
    case WM_COMMAND:
      return OnCommand(page, c, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY:
      return lParam ? OnNotify(page, c, reinterpret_cast<NMHDR*>(lParam)) : FALSE;
    default:
      return FALSE;
  }
}
