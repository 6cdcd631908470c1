// The paper page shown from the DEVMODE: the controls, which of them the chosen tape allows, the two
// state icons, and the way back to the defaults.
#include <commctrl.h>

#include "driver/common/devmode.h"
#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/resource_helpers.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/page_help.h"
#include "driver/ui/paper_page.h"
#include "driver/ui/sheet_support.h"
#include "driver/ui/ui_module.h"

namespace paper {
namespace {

void ShowIcon(HWND page, int id, int iconId) {
  // Shared: one handle per resource for the module's lifetime, so the one a static shows is never leaked.
  HANDLE icon = LoadImageW(GetUiModuleHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_SHARED);
  SendItem(page, id, STM_SETICON, reinterpret_cast<WPARAM>(icon));
}

// The requires test depends on DM, so a model whose DEVMODE lacks the member still compiles and
// answers 0.
template <class DM>
INT32 WinderChoice(const DM& dm) {
  if constexpr (requires { dm.reverseForWinder; })
    return dm.reverseForWinder;
  else
    return 0;
}

// Walks the preference list, which ends at -1, and takes the first code that has a row in the tape
// table; -1 when none has.
int PreferredPaperCode() {
  for (const INT16* code = kPaperPreference; *code != -1; ++code)
    if (FindTapeRow(*code) >= 0) return *code;
  return -1;
}

// Compares the stored lengths of all rows, not just the selected one, because a length changed for
// another tape also has to be reset. Continuous tapes are measured against kDefaultCustomLength,
// the others against the length in their table row.
bool LengthsAreDefaults(const PRIVATE_DEVMODE& dm) {
  for (int i = 0; i < GetTapeRowCount() && i < kCustomLengthEntries; ++i) {
    INT32 fresh = (kTapeTable[i].flags & TAPE_FLAG_CONTINUOUS) ? kDefaultCustomLength : kTapeTable[i].length;
    if (dm.customLength[i] != fresh) return false;
  }
  return true;
}

// Whether the page already shows what "標準に戻す" would give.
bool ShowsDefaults(HWND page, const PRIVATE_DEVMODE& dm) {
  if (!IsItemChecked(page, kLandscape) || IsItemChecked(page, kPriority) || !IsItemChecked(page, kAutoCut)) return false;
  if (static_cast<int>(SendItem(page, kMirrorList, CB_GETCURSEL)) != kDefaultSettings.mirrorIndex) return false;
  if constexpr (kModelA)
    if (!IsItemChecked(page, kWinder)) return false;
  if (LOWORD(SendItem(page, kCopiesSpin, UDM_GETPOS)) != 1) return false;
  int row = SelectedRow(page);
  if (row < 0 || row >= kCustomLengthEntries) return false;
  // The edit holds whole mm and the DEVMODE tenths, so a stored 1065 shows as 107, reads back as
  // 1070 and does not count as the default.
  if (EditValue(page, kLengthEdit) * 10 != dm.customLength[row]) return false;
  if (!LengthsAreDefaults(dm)) return false;
  int preferred = PreferredPaperCode();
  // Without a preferred code no tape can be called wrong, so the selected row is accepted.
  return preferred < 0 || kTapeTable[row].paperCode == preferred;
}

}  // namespace

// The list position serves directly as an index into kTapeTable, so the list must keep the table's
// order. CB_ERR and positions beyond the table both become -1.
int SelectedRow(HWND page) {
  auto row = static_cast<int>(SendItem(page, kTapeList, CB_GETCURSEL));
  return row >= 0 && row < GetTapeRowCount() ? row : -1;
}

int EditValue(HWND page, int id) {
  WCHAR text[32] = {};
  GetDlgItemTextW(page, id, text, 32);
  return ParseDecimalWide(text);
}

// The cast keeps the low 16 bits: 40000 becomes -25536, which the range check in WritePaperPage
// refuses.
int CopiesValue(HWND page) { return static_cast<INT16>(EditValue(page, kCopiesEdit)); }

void LoadPageString(UINT id, WCHAR* out, int chars) {
  out[0] = 0;
  LoadStringText(GetUiModuleHandle(), id, out, chars);
}

void ShowLength(HWND page, UI_CONTEXT* c, int tenthMm, bool own) {
  // Adding 5 rounds halves up: 1064 gives 106 and 1065 gives 107.
  int mm = (tenthMm + 5) / 10;
  SendItem(page, kLengthSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(mm), 0));
  WCHAR text[16] = {};
  FormatStringW(text, 16, u"%d", mm);
  // Setting the text sends the edit's change notification before the call returns, so the flag has
  // to be up around it for OnLengthChanged to ignore the change.
  if (own) c->updatingLength = 1;
  SetDlgItemTextW(page, kLengthEdit, text);
  if (own) c->updatingLength = 0;
}

bool UpdateAutoCutAvailability(HWND page) {
  bool dieCut = IsDieCutRow(SelectedRow(page));
  // Read before the box is cleared below; OnTapeChanged needs to know that a checked box was lost,
  // to reset the lengths that went with it.
  bool wasChecked = IsItemChecked(page, kAutoCut);
  if (dieCut) CheckItem(page, kAutoCut, false);
  for (int id : {kAutoCut, kAutoCutNote}) EnableWindow(GetDlgItem(page, id), dieCut ? FALSE : TRUE);
  return dieCut && wasChecked;
}

void UpdateLengthAvailability(HWND page, const UI_CONTEXT* c) {
  const int row = SelectedRow(page);
  bool ownLength = IsDieCutRow(row) || HasFixedLengthFlag(row);
  // Reads the auto-cut box, so it has to run after UpdateAutoCutAvailability, which may just have
  // unchecked it.
  bool editable = !IsItemChecked(page, kAutoCut) && !ownLength && c->devMode->dm.appMarker != kAppMarker;
  EnableWindow(GetDlgItem(page, kLengthEdit), editable ? TRUE : FALSE);
}

void RestorePaperDefaults(HWND page, UI_CONTEXT* c) {
  if (ShowsDefaults(page, c->devMode->dm)) return;
  InitPaperDefaults(c->devMode);
  FillPaperPage(c->devMode, page);
  MarkPageChanged(page);
}

}  // namespace paper

using namespace paper;

void FillPaperPage(DEVMODE_BUFFER* devMode, HWND page) {
  UI_CONTEXT* c = PageContext(page);
  if (!devMode || !c) return;
  const PRIVATE_DEVMODE& dm = devMode->dm;
  // A paper code without a row gives a negative index, which clears the list's selection.
  SendItem(page, kTapeList, CB_SETCURSEL, static_cast<WPARAM>(FindTapeRow(dm.dmPublic.dmPaperSize)));
  // Not the page's own write: the edit's change marks the sheet changed (initialisation clears the
  // edit mark again).
  ShowLength(page, c, dm.dmPublic.dmPaperLength, false);
  SendItem(page, kMirrorList, CB_SETCURSEL, static_cast<WPARAM>(dm.mirrorIndex));
  CheckItem(page, kPriority, dm.priorityFlags & kPriorityPaper);
  SendItem(page, kCopiesSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(dm.dmPublic.dmCopies), 0));
  CheckItem(page, kPortrait, dm.dmPublic.dmOrientation == DMORIENT_PORTRAIT);
  // Any orientation other than portrait shows as landscape, so exactly one of the two buttons ends
  // up checked.
  CheckItem(page, kLandscape, dm.dmPublic.dmOrientation != DMORIENT_PORTRAIT);
  CheckItem(page, kAutoCut, dm.autoCutAtEnd != 0);
  // The order matters: the box first takes the DEVMODE's value, a die-cut tape may then clear it,
  // and the length edit is enabled by what remains.
  UpdateAutoCutAvailability(page);
  UpdateLengthAvailability(page, c);
  if constexpr (kModelA) CheckItem(page, kWinder, WinderChoice(dm) != 0);
  ShowIcon(page, kTapeIcon, kTapeIconId);
  // Both state icons are chosen from the controls rather than the DEVMODE, so they come after the
  // controls are set.
  ShowOrientationIcon(page);
  ShowPrintSettingsIcon(page);
}

void ShowOrientationIcon(HWND page) {
  ShowIcon(page, kOrientationIcon, IsItemChecked(page, kPortrait) ? kPortraitIconId : kLandscapeIconId);
}

void ShowPrintSettingsIcon(HWND page) {
  bool plain = static_cast<int>(SendItem(page, kMirrorList, CB_GETCURSEL)) == kDefaultSettings.mirrorIndex;
  // The base icon tells whether the mirror choice is the default, and anything but one copy adds
  // 1: default mirror with 2 copies gives 165, another mirror choice with 1 copy gives 166.
  ShowIcon(page, kPrintIcon, (plain ? kPrintIconId : kMirrorIconId) + (CopiesValue(page) != 1 ? 1 : 0));
}
