// How the options page's controls depend on each other and on the tape: a die-cut label is never half
// cut and opens the cut-label position, uncut tape cannot be half cut, and joined half-cut labels need
// a cut after each label. Also the notice why one-label-at-a-time printing cannot work, and the picture
// of the chosen cuts.
#include <array>

#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/module_info.h"
#include "driver/common/resource_helpers.h"
#include "driver/ui/options_page.h"

namespace {

constexpr int kCutEachLabel = 0;
constexpr int kNoCut = 2;
constexpr int kHalfCutRow = 0;
constexpr int kNoHalfCutRow = 1;
constexpr int kJoinedRow = 0;
constexpr int kSeparatedRow = 1;
constexpr int kNoticeChars = 256;
constexpr std::array<int, 8> kPositionControls{1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124};

bool MayChangeEnabling(const UI_CONTEXT* context) { return context->canEdit == 1; }

void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }

// The string id of the notice for the chosen cuts; 0 for none.
UINT NoticeFor(const CUT_CHOICE& c) {
  if (!c.catchPrint || c.continuous != kJoinedRow) return 0;
  if (c.tapeCut == 0 && c.halfCut == kHalfCutRow) return 424;
  if (c.tapeCut == 1 && (c.halfCut == kHalfCutRow || c.halfCut == kNoHalfCutRow)) return 425;
  if (c.tapeCut == 2 && c.halfCut == kNoHalfCutRow) return 426;
  return 0;
}

// The cut picture's icon id; 0 when the tape-cut row is none of the table's.
WORD CutIconFor(const CUT_CHOICE& c) {
  if (c.catchPrint && c.tapeCut == 0) {
    if (c.halfCut == kHalfCutRow && c.continuous == kSeparatedRow) return 180;
    if (c.halfCut == kNoHalfCutRow && c.continuous == kJoinedRow) return 179;
  }
  if (c.continuous == kSeparatedRow) return 178;
  switch (c.tapeCut) {
    case 0: return c.halfCut != kNoHalfCutRow ? 171 : 168;
    case 1: return 169;
    case 2: return 170;
    default: return 0;
  }
}

}  // namespace

int SelectedRow(HWND page, int listId, int fallback) {
  auto row = static_cast<int>(SendDlgItemMessageW(page, listId, CB_GETCURSEL, 0, 0));
  return row == CB_ERR ? fallback : row;
}

int CutValueOf(int tapeCutRow, const PRIVATE_DEVMODE& dm) {
  return GetOptionRowValue(kTapeCutTable, tapeCutRow, dm.cutValue);
}

CUT_CHOICE ReadCutChoice(HWND page, const PRIVATE_DEVMODE& dm) {
  CUT_CHOICE c{};
  c.tapeCut = SelectedRow(page, kTapeCutList, dm.tapeCutIndex);
  c.halfCut = SelectedRow(page, kHalfCutList, dm.halfCutIndex);
  c.continuous = SelectedRow(page, kHalfCutContinuousList, dm.halfCutContinuousIndex);
  c.catchPrint = kModelA && IsDlgButtonChecked(page, kCatchPrintCheck) == BST_CHECKED;
  return c;
}

bool IsDieCutTape(const PRIVATE_DEVMODE& dm) { return IsDieCutRow(FindTapeRow(dm.dmPublic.dmPaperSize)); }

bool ApplyHalfCutRule(HWND page, const UI_CONTEXT* context) {
  const PRIVATE_DEVMODE& dm = context->devMode->dm;
  if (IsDieCutTape(dm)) {
    SendDlgItemMessageW(page, kHalfCutList, CB_SETCURSEL, kNoHalfCutRow, 0);
    if (MayChangeEnabling(context)) Enable(page, kHalfCutList, false);
    return true;
  }
  if (MayChangeEnabling(context)) {
    CUT_CHOICE c = ReadCutChoice(page, dm);
    Enable(page, kHalfCutList, CutValueOf(c.tapeCut, dm) != kNoCut && c.continuous != kSeparatedRow);
  }
  return false;
}

void ApplyContinuousRule(HWND page, const UI_CONTEXT* context) {
  if (!MayChangeEnabling(context)) return;
  const PRIVATE_DEVMODE& dm = context->devMode->dm;
  CUT_CHOICE c = ReadCutChoice(page, dm);
  Enable(page, kHalfCutContinuousList, CutValueOf(c.tapeCut, dm) == kCutEachLabel && c.halfCut == kHalfCutRow);
}

void ApplyTapeCutRule(HWND page, const UI_CONTEXT* context) {
  if (!MayChangeEnabling(context)) return;
  Enable(page, kTapeCutList, ReadCutChoice(page, context->devMode->dm).continuous != kSeparatedRow);
}

void ApplyPositionRule(HWND page, const UI_CONTEXT* context) {
  if (!MayChangeEnabling(context)) return;
  bool dieCut = IsDieCutTape(context->devMode->dm);
  for (int id : kPositionControls) Enable(page, id, dieCut);
}

void ForceNoHalfCut(HWND page) {
  int row = FindOptionRow(kHalfCutTable, 1);
  SendDlgItemMessageW(page, kHalfCutList, CB_SETCURSEL, row < 0 ? 0 : row, 0);
  Enable(page, kHalfCutList, false);
}

INT32 CatchPrintActive(const CUT_CHOICE& c) {
  if (!c.catchPrint || c.tapeCut != 0) return 0;
  bool separatedHalfCut = c.continuous == kSeparatedRow && c.halfCut == kHalfCutRow;
  bool joinedWhole = c.continuous == kJoinedRow && c.halfCut == kNoHalfCutRow;
  return separatedHalfCut || joinedWhole ? 1 : 0;
}

void ShowCatchPrintNotice(HWND page, const UI_CONTEXT* context) {
  if constexpr (!kModelA) return;
  WCHAR text[kNoticeChars] = {};
  if (UINT id = NoticeFor(ReadCutChoice(page, context->devMode->dm)))
    LoadStringText(GetDriverModule(), id, text, kNoticeChars);
  SetDlgItemTextW(page, kCatchPrintNotice, text);
}

void ShowCutIcon(HWND page, const UI_CONTEXT* context) {
  WORD id = CutIconFor(ReadCutChoice(page, context->devMode->dm));
  if (id == 0) return;
  // Shared icons stay with the module: nothing to destroy when the picture changes.
  HANDLE icon = LoadImageW(GetDriverModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED);
  if (icon) SendDlgItemMessageW(page, kCutIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}
