// The label length on the paper page: the edit and its up-down, the per-tape lengths that the tape
// choice and the auto-cut box change at once, and the check and write-back when the page is left.
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>

#include "driver/common/devmode.h"
#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/paper_page.h"
#include "driver/ui/sheet_support.h"

namespace paper {
namespace {

constexpr int kCopiesRangeText = 401;
constexpr int kLengthRangeText = 421;

bool HasOwnLength(int row) { return IsDieCutRow(row) || HasFixedLengthFlag(row); }

// A die-cut label has its own length, which no edit overwrites; model B has none.
bool IsDieCut(int row) { return kModelA && IsDieCutRow(row); }

// Every tape that takes a length of its own choice: 106 mm with the cut at the end, else the row's.
void ResetLengths(HWND page, UI_CONTEXT* c, bool autoCut) {
  PRIVATE_DEVMODE& dm = c->devMode->dm;
  int selected = SelectedRow(page);
  for (int i = 0; i < GetTapeRowCount() && i < kCustomLengthEntries; ++i) {
    if (HasOwnLength(i)) continue;
    dm.customLength[i] = autoCut ? kDefaultCustomLength : kTapeTable[i].length;
    if (i != selected) continue;
    ShowLength(page, c, dm.customLength[i], true);
    c->lengthEdited = 1;
  }
}

void Refuse(HWND page, const UI_CONTEXT* c, UINT textId, int focus, bool numbers) {
  WCHAR format[256] = {}, text[300] = {};
  LoadPageString(textId, format, 256);
  if (numbers)
    FormatStringW(text, 300, format, kCopiesLow, kCopiesHigh);
  else
    FormatStringW(text, 300, format, u"10", u"3000");
  PaperMessage(page, c, text, MB_ICONERROR);
  SendMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, focus)), TRUE);
}

template <class DM>
void StoreWinderChoice(DM& dm, bool on) {
  if constexpr (requires { dm.reverseForWinder; }) dm.reverseForWinder = on ? 1 : 0;
}

}  // namespace

int PaperMessage(HWND page, const UI_CONTEXT* c, LPCWSTR text, UINT icon) {
  return MessageBoxW(page, text, c->printerName, icon | MB_SETFOREGROUND);
}

void OnLengthChanged(HWND page, UI_CONTEXT* c) {
  if (c->updatingLength) return;
  MarkPageChanged(page);
  c->lengthEdited = 1;
}

void OnLengthKillFocus(HWND page, UI_CONTEXT* c) { ShowLength(page, c, EditValue(page, kLengthEdit) * 10, true); }

void OnLengthSpin(HWND page, NMUPDOWN* step) {
  long long next = static_cast<long long>(EditValue(page, kLengthEdit)) + step->iDelta;
  int mm = static_cast<int>(std::clamp<long long>(next, kMinLengthMm, kMaxLengthMm));
  WCHAR text[16] = {};
  FormatStringW(text, 16, u"%d", mm);
  SetDlgItemTextW(page, kLengthEdit, text);
  SendDlgItemMessageW(page, kLengthSpin, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(mm), 0));
}

void OnTapeChanged(HWND page, UI_CONTEXT* c) {
  int row = SelectedRow(page);
  if (row >= 0 && row < kCustomLengthEntries) ShowLength(page, c, c->devMode->dm.customLength[row], true);
  c->lengthEdited = 1;
  // A label application's lengths stay as it set them, as they do for the auto-cut box.
  if (UpdateAutoCutAvailability(page) && c->devMode->dm.appMarker != kAppMarker) ResetLengths(page, c, false);
  UpdateLengthAvailability(page, c);
  MarkPageChanged(page);
}

void OnAutoCutClicked(HWND page, UI_CONTEXT* c) {
  if (c->devMode->dm.appMarker != kAppMarker) {
    ResetLengths(page, c, IsItemChecked(page, kAutoCut));
    UpdateLengthAvailability(page, c);
  }
  MarkPageChanged(page);
}

bool WritePaperPage(HWND page, UI_CONTEXT* c) {
  PRIVATE_DEVMODE& dm = c->devMode->dm;
  const bool appLength = dm.appMarker == kAppMarker;
  int length = c->lengthEdited && !appLength ? EditValue(page, kLengthEdit) * 10 : dm.dmPublic.dmPaperLength;
  // With no tape chosen (a paper code without a row) the length belongs to no tape: it is not checked
  // and not written, and the paper code stays.
  int row = SelectedRow(page);
  if (!appLength && row >= 0 && !IsDieCut(row) && (length < kMinLabelLength || length > kMaxLabelLength)) {
    Refuse(page, c, kLengthRangeText, kLengthEdit, false);
    return false;
  }
  int copies = CopiesValue(page);
  if (copies < kCopiesLow || copies > kCopiesHigh) {
    Refuse(page, c, kCopiesRangeText, kCopiesEdit, true);
    return false;
  }
  dm.dmPublic.dmOrientation = IsItemChecked(page, kPortrait) ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  dm.dmPublic.dmCopies = static_cast<short>(copies);
  if (row >= 0 && row < kCustomLengthEntries) {
    dm.dmPublic.dmPaperSize = static_cast<short>(kTapeTable[row].paperCode);
    if (!IsDieCut(row)) dm.customLength[row] = length;
    dm.dmPublic.dmPaperLength = static_cast<short>(dm.customLength[row]);
  }
  auto mirror = static_cast<int>(SendDlgItemMessageW(page, kMirrorList, CB_GETCURSEL, 0, 0));
  if (mirror >= 0) dm.mirrorIndex = mirror;
  if (IsItemChecked(page, kPriority))
    dm.priorityFlags |= kPriorityPaper;
  else
    dm.priorityFlags &= static_cast<BYTE>(~kPriorityPaper);
  dm.autoCutAtEnd = IsItemChecked(page, kAutoCut) ? 1 : 0;
  StoreWinderChoice(dm, IsItemChecked(page, kWinder));
  InitPublicDevMode(c->devMode, c->printerName);
  return true;
}

}  // namespace paper
