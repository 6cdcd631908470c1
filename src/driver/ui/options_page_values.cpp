// The options page's values: its lists filled by table row, every control set from the DEVMODE and
// written back into it, the model's defaults, and the user's stored tape-width choice.
#include <commctrl.h>

#include "driver/common/devmode.h"
#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/module_info.h"
#include "driver/common/print_log.h"
#include "driver/common/resource_helpers.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/options_page.h"
#include "driver/ui/sheet_support.h"

namespace {

constexpr int kRowTextChars = 64;
// Room for the longest computer name (15 characters) and user name (256), each with its
// terminator.
constexpr int kNameChars = 260;

INT32 CheckValue(HWND page, int id) { return IsItemChecked(page, id) ? 1 : 0; }

// Rows are inserted at their table index until the entry whose stringId is 0, so a list selection
// can be stored directly as a DEVMODE index. CB_INSERTSTRING keeps this order even in a sorted
// list. The list is not emptied first, so a second call would add the rows again.
void FillList(HWND page, int listId, const OPTION_TABLE* table) {
  for (int row = 0; table[row].stringId != 0; ++row) {
    WCHAR text[kRowTextChars] = {};
    LoadStringText(GetDriverModule(), static_cast<UINT>(table[row].stringId), text, kRowTextChars);
    SendDlgItemMessageW(page, listId, CB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  }
}

// Keeps a speedId from the DEVMODE from being used as a control id unless it is one of the speed
// buttons.
bool IsSpeedId(INT32 id) {
  for (INT32 speed : kSpeedIds)
    if (speed == id) return true;
  return false;
}

// Only a speed button is ever checked from the DEVMODE, whatever control id it holds.
void ShowSpeed(HWND page, INT32 speedId) {
  // All buttons are cleared first, so an unknown id leaves none checked, and ChosenSpeed then
  // hands the stored id back unchanged.
  for (INT32 speed : kSpeedIds) CheckItem(page, speed, false);
  if (IsSpeedId(speedId)) CheckItem(page, speedId, true);
}

// Low, then medium, then high; the stored id stays when no button is checked.
INT32 ChosenSpeed(HWND page, INT32 stored) {
  for (INT32 speed : {kSpeedLow, kSpeedMedium, kSpeedHigh})
    if (IsSpeedId(speed) && IsItemChecked(page, speed)) return speed;
  return stored;
}

// The range of -5 to 5 set by FillOptionLists fits easily in the INT16, sign included.
INT16 SliderPosition(HWND page, int id) {
  return static_cast<INT16>(SendDlgItemMessageW(page, id, TBM_GETPOS, 0, 0));
}

void ShowSlider(HWND page, int id, INT16 position) { SendDlgItemMessageW(page, id, TBM_SETPOS, TRUE, position); }

// Selects and locks the cut controls in dependency order. FillOptionsPage has already selected the
// tape-cut row; the continuous row follows, because the half-cut rule reads both. The half-cut row
// must be in place before the continuous rule reads it.
void ShowCutChoices(DEVMODE_BUFFER* devMode, HWND page, const UI_CONTEXT* context) {
  const PRIVATE_DEVMODE& dm = devMode->dm;
  ApplyPositionRule(page, context);
  SendDlgItemMessageW(page, kHalfCutContinuousList, CB_SETCURSEL, static_cast<WPARAM>(dm.halfCutContinuousIndex), 0);
#if defined(ORBELL_MODEL_A)
  CheckItem(page, kDetectHalfCutErrorCheck, dm.detectHalfCutError != 0);
#endif
  // A true answer means a die-cut tape, for which the rule has already selected the no-half-cut
  // row; setting the DEVMODE's index here would undo that.
  if (!ApplyHalfCutRule(page, context))
    SendDlgItemMessageW(page, kHalfCutList, CB_SETCURSEL, static_cast<WPARAM>(dm.halfCutIndex), 0);
  ApplyContinuousRule(page, context);
  ApplyTapeCutRule(page, context);
  // The picture and the notice come last because they are worked out from the rows now selected.
  ShowCutIcon(page, context);
  ShowCatchPrintNotice(page, context);
}

}  // namespace

void FillOptionLists(HWND page) {
  FillList(page, kTapeCutList, kTapeCutTable);
  FillList(page, kHalfCutList, kHalfCutTable);
  FillList(page, kHalfCutContinuousList, kHalfCutContinuousTable);
  // Set before any position is shown: a trackbar starts with a range of 0 to 100 and would clamp a
  // shift of -3 to 0. Only the second message redraws.
  for (int id : {kShiftWidthSlider, kShiftLengthSlider}) {
    SendDlgItemMessageW(page, id, TBM_SETRANGEMIN, FALSE, kShiftMin);
    SendDlgItemMessageW(page, id, TBM_SETRANGEMAX, TRUE, kShiftMax);
  }
}

// Shows the DEVMODE without changing it. The check boxes are set before ShowCutChoices because the
// notice and the picture also depend on the catch-print box.
void FillOptionsPage(DEVMODE_BUFFER* devMode, HWND page, const UI_CONTEXT* context) {
  const PRIVATE_DEVMODE& dm = devMode->dm;
  SendDlgItemMessageW(page, kTapeCutList, CB_SETCURSEL, static_cast<WPARAM>(dm.tapeCutIndex), 0);
  CheckItem(page, kConfirmTapeWidthCheck, dm.confirmTapeWidth != 0);
#if defined(ORBELL_MODEL_A)
  CheckItem(page, kCatchPrintCheck, dm.catchPrint != 0);
#endif
  CheckItem(page, kShowPreviewCheck, dm.showPreview != 0);
  // Only the value 1 counts as on, so any other value of the flag shows as unchecked.
  CheckItem(page, kUsageLogCheck, dm.usageLogFlag == 1);
  CheckItem(page, kConfirmSettingsCheck, dm.confirmSettings != 0);
  ShowSpeed(page, dm.speedId);
  ShowSlider(page, kShiftWidthSlider, dm.cutLabelShiftWidth);
  ShowSlider(page, kShiftLengthSlider, dm.cutLabelShiftLength);
  ShowCutChoices(devMode, page, context);
  CheckItem(page, kOptionsPriorityCheck, (dm.priorityFlags & kPriorityOptions) != 0);
}

// Copies the controls first and then works out the members that depend on them. The public part is
// rebuilt last, when every private member has its new value.
void StoreOptionsPage(HWND page, UI_CONTEXT* context) {
  PRIVATE_DEVMODE& dm = context->devMode->dm;
  // A list without a selection keeps the DEVMODE's index (and the cut value that goes with it).
  CUT_CHOICE choice = ReadCutChoice(page, dm);
  dm.tapeCutIndex = choice.tapeCut;
#if defined(ORBELL_MODEL_A)
  dm.catchPrint = CheckValue(page, kCatchPrintCheck);
  // Derived from the same rows that are stored. With the box checked and tape-cut row 0, half-cut
  // row 0 gives 1 with continuous row 1 but 0 with continuous row 0.
  dm.catchPrintActive = CatchPrintActive(choice);
#endif
  dm.halfCutIndex = choice.halfCut;
  dm.halfCutContinuousIndex = choice.continuous;
#if defined(ORBELL_MODEL_A)
  dm.detectHalfCutError = CheckValue(page, kDetectHalfCutErrorCheck);
#endif
  if (IsItemChecked(page, kOptionsPriorityCheck))
    dm.priorityFlags |= kPriorityOptions;
  else
    dm.priorityFlags &= static_cast<BYTE>(~kPriorityOptions);
  dm.confirmTapeWidth = CheckValue(page, kConfirmTapeWidthCheck);
  dm.showPreview = CheckValue(page, kShowPreviewCheck);
  dm.usageLogFlag = CheckValue(page, kUsageLogCheck);
  dm.confirmSettings = CheckValue(page, kConfirmSettingsCheck);
  dm.speedId = ChosenSpeed(page, dm.speedId);
  dm.cutLabelShiftWidth = SliderPosition(page, kShiftWidthSlider);
  dm.cutLabelShiftLength = SliderPosition(page, kShiftLengthSlider);
  // The copy has to follow the change of the options bit above, or it would keep the old state.
  dm.priorityFlagsCopy = dm.priorityFlags;
  // Needs the new tapeCutIndex. If that row is not in the table, CutValueOf hands back the present
  // cutValue, which then stays.
  dm.cutValue = CutValueOf(dm.tapeCutIndex, dm);
  InitPublicDevMode(context->devMode, context->printerName);
}

// Compares what the controls show, not what the DEVMODE holds, so changes not yet stored count as
// well.
bool ShowsOptionDefaults(HWND page, const PRIVATE_DEVMODE& dm) {
  const DEFAULT_SETTINGS& d = kDefaultSettings;
  // A die-cut tape has row 1 forced by ApplyHalfCutRule, so that row counts as its default
  // whatever the model's table says.
  int halfCut = IsDieCutTape(dm) ? 1 : d.halfCutIndex;
  // The fallback of -1 is no table row, so an empty selection does not pass for the DEVMODE's own
  // index.
  bool lists = SelectedRow(page, kTapeCutList, -1) == d.tapeCutIndex && SelectedRow(page, kHalfCutList, -1) == halfCut &&
               SelectedRow(page, kHalfCutContinuousList, -1) == d.halfCutContinuousIndex;
#if defined(ORBELL_MODEL_A)
  bool modelChecks = IsItemChecked(page, kDetectHalfCutErrorCheck) == (d.detectHalfCutError != 0) &&
                     IsItemChecked(page, kCatchPrintCheck) == (d.catchPrint != 0);
#else
  bool modelChecks = true;
#endif
  bool checks = !IsItemChecked(page, kOptionsPriorityCheck) && IsItemChecked(page, kConfirmTapeWidthCheck) &&
                IsItemChecked(page, kShowPreviewCheck) == (d.showPreview != 0) && IsItemChecked(page, kUsageLogCheck) &&
                IsItemChecked(page, kConfirmSettingsCheck) && IsItemChecked(page, kSpeedHigh);
  bool sliders = SliderPosition(page, kShiftWidthSlider) == d.cutLabelShiftWidth &&
                 SliderPosition(page, kShiftLengthSlider) == d.cutLabelShiftLength;
  return lists && modelChecks && checks && sliders;
}

// Writes the defaults into the DEVMODE at once, without waiting for the page to be left, and then
// refreshes the controls from it. If the controls already show the defaults, nothing is written
// and the page is not marked changed.
void RestoreOptionDefaults(HWND page, UI_CONTEXT* context) {
  PRIVATE_DEVMODE& dm = context->devMode->dm;
  if (ShowsOptionDefaults(page, dm)) return;
  // Saved across InitOptionDefaults so that the reset cannot replace the install time.
  SYSTEMTIME installed = dm.installTime;
  InitOptionDefaults(context->devMode);
  dm.installTime = installed;
  // Matches ShowsOptionDefaults, which expects the usage box checked; otherwise a second press
  // would find a difference again.
  dm.usageLogFlag = 1;
  dm.priorityFlagsCopy = dm.priorityFlags;
  // The copy and the cut value depend on members just reset, so both are renewed as in
  // StoreOptionsPage.
  dm.cutValue = CutValueOf(dm.tapeCutIndex, dm);
  FillOptionsPage(context->devMode, page, context);
  MarkPageChanged(page);
}

void ReadPerUserValue(UI_CONTEXT* context) {
  WCHAR computer[kNameChars] = {};
  DWORD chars = kNameChars;
  // Without a computer name the stored choice is not looked up; a failed user name only leaves
  // that name empty, and the lookup goes on.
  if (!GetComputerNameW(computer, &chars)) return;
  WCHAR user[kNameChars] = {};
  // GetComputerNameW has overwritten the count with the name's length, so the full size is set
  // again.
  chars = kNameChars;
  if (!GetUserNameW(user, &chars)) user[0] = 0;
  PRIVATE_DEVMODE& dm = context->devMode->dm;
  // Starting from the present value means that a read which stores nothing compares equal below
  // and changes nothing.
  INT32 candidate = dm.perUserValue;
  ReadUserPrinterData(context->printerHandle, computer, user, &candidate, nullptr, nullptr);
  if (candidate == dm.perUserValue) return;
  dm.confirmTapeWidth = 0;
  dm.perUserValue = candidate;
}
