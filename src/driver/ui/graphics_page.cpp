// The graphics page: the resolution, the dithering method with a sample of it, the black-and-white
// threshold and the print density. The controls are filled from the sheet's DEVMODE when the page is
// made and after "標準に戻す", and written back when the page loses activation.
#include "driver/ui/dialog_items.h"
#include "driver/ui/graphics_page.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "driver/common/module_info.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/page_help.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/sheet_support.h"

namespace {

constexpr int kResolutionList = 202;
constexpr int kSample = 204;
// These ids are also the values stored in ditherId, and FillGraphicsPage accepts them as one range
// from kCoarse to kBlackWhite. They must stay consecutive, and renumbering them would change the
// meaning of stored settings.
constexpr int kCoarse = 205, kFine = 206, kLineArt = 207, kBlackWhite = 208;
constexpr int kThresholdBar = 211, kThresholdText = 214;
constexpr int kDensityBar = 217, kDensityText = 220;
constexpr int kPriorityCheck = 1130;
constexpr int kDefaultsButton = 195;
// Used only in black-and-white mode: its group, scale, trackbar and value.
constexpr int kThresholdControls[] = {209, 210, 212, 213, 211, 214};
constexpr int kHelpIds[] = {201, 202, 203, 221, 204, 205, 206, 207, 208, 209, 210, 211,
                            212, 213, 214, 215, 216, 217, 218, 219, 220, 1130, 195, 0};

// ShowsDefaults compares the bar with kDefaultThreshold, while a reset takes its values from
// InitGraphicsDefaults. The two must agree, or the defaults button would go on marking a page that
// already shows the defaults.
constexpr int kThresholdMin = 0, kThresholdMax = 255, kDefaultThreshold = 128;
constexpr int kDensityMin = -3, kDensityMax = 3;
constexpr UINT kZeroSignString = 901;  // "±"
// Room for four characters and the terminator.
constexpr int kZeroSignChars = 5;

// The sample of each dithering choice, its radio buttons tested in this order; coarse for none.
struct DitherSample {
  int radio;
  int bitmap;
};
constexpr DitherSample kSamples[] = {{kFine, 152}, {kLineArt, 153}, {kBlackWhite, 154}};
constexpr int kCoarseSample = 151;

// What the two models show differently on this page.
struct GraphicsPageModel {
  bool hidesPriority;  // model A offers no priority check here
  bool signedDensity;  // "+3", "±0" rather than "3", "0"
};
constexpr GraphicsPageModel kPageModel = kModelA ? GraphicsPageModel{true, true} : GraphicsPageModel{false, false};

struct BitmapTraits {
  using Handle = HBITMAP;
  static constexpr HBITMAP kNone = nullptr;
  static bool Valid(HBITMAP h) { return h != nullptr; }
  static bool Release(HBITMAP h) { return DeleteObject(h) != FALSE; }
};
// A DC made by CreateCompatibleDC is freed with DeleteDC; ReleaseDC is for window DCs.
struct MemoryDcTraits {
  using Handle = HDC;
  static constexpr HDC kNone = nullptr;
  static bool Valid(HDC h) { return h != nullptr; }
  static bool Release(HDC h) { return DeleteDC(h) != FALSE; }
};
using ScopedBitmap = Scoped<BitmapTraits>;
using ScopedMemoryDc = Scoped<MemoryDcTraits>;

// The cast to int keeps the sign, which the density bar needs for positions below 0.
int TrackPosition(HWND page, int id) { return static_cast<int>(SendItem(page, id, TBM_GETPOS)); }

// Both ends as LONGs: TBM_SETRANGE carries two unsigned 16-bit ends, which cannot say -3.
void SetTrackRange(HWND page, int id, int low, int high) {
  // Only the second message asks for a redraw, so the bar is painted once with both ends in place.
  SendItem(page, id, TBM_SETRANGEMIN, FALSE, low);
  SendItem(page, id, TBM_SETRANGEMAX, TRUE, high);
}

void ShowNumber(HWND page, int id, int value) {
  WCHAR text[16];
  FormatStringW(text, 16, u"%d", value);
  SetDlgItemTextW(page, id, text);
}

void EnableThresholdControls(HWND page, bool enable) {
  for (int id : kThresholdControls) EnableWindow(GetDlgItem(page, id), enable ? TRUE : FALSE);
}

// 206, 207 or 208 when checked, in that order; coarse otherwise.
INT32 CheckedDither(HWND page) {
  // None is checked when the DEVMODE held an id outside the four; WriteGraphicsPage then stores
  // kCoarse.
  for (int id : {kFine, kLineArt, kBlackWhite})
    if (IsItemChecked(page, id)) return id;
  return kCoarse;
}

void FillResolutionList(HWND page) {
  HMODULE module = GetDriverModule();
  // The row number in the list is the index into kResolutionTable and is what WriteGraphicsPage
  // stores, so the list must keep the table's order and have no gaps.
  for (int row = 0; row < GetResolutionCount(); ++row) {
    // Zeroed so that a string that cannot be loaded gives an empty row instead of shifting the
    // rows after it.
    WCHAR name[64] = {};
    LoadStringW(module, static_cast<UINT>(kResolutionTable[row].stringId), name, 64);
    SendItem(page, kResolutionList, CB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name));
  }
}

// Erases the background too: samples are drawn at their own size, and a smaller one would leave
// the edges of the last one visible.
void RepaintSample(HWND page) { InvalidateRect(GetDlgItem(page, kSample), nullptr, TRUE); }

BOOL InitGraphicsPage(HWND page, LPARAM sheetPage) {
  // Only WM_INITDIALOG brings the sheet page in lParam, so it is stored in the window for the
  // messages that follow.
  SetWindowLongPtrW(page, DWLP_USER, sheetPage);
  UI_CONTEXT* context = PageContext(page);
  if (!context) return TRUE;
  FillResolutionList(page);
  // The ranges come before the values, because a trackbar clamps its position to its current
  // range. With the standard range of 0 to 100, a threshold of 128 would end up as 100 and a
  // density of -3 as 0.
  SetTrackRange(page, kThresholdBar, kThresholdMin, kThresholdMax);
  SetTrackRange(page, kDensityBar, kDensityMin, kDensityMax);
  if (GetSheetKind(context) > kSheetAdvancedDocument) EnableWindow(GetDlgItem(page, kPriorityCheck), FALSE);
  if (kPageModel.hidesPriority) ShowWindow(GetDlgItem(page, kPriorityCheck), SW_HIDE);
  FillGraphicsPage(GetContextDevMode(context), page);
  // Comes after the fill, which enables the threshold controls in black-and-white mode and would
  // undo part of this.
  if (!CanEditSheet(context)) DisableAllControls(page);
  return TRUE;
}

// The controls back into the DEVMODE. A list without a selection (its stored row does not exist)
// leaves the stored row as it is.
void WriteGraphicsPage(HWND page, UI_CONTEXT* context) {
  DEVMODE_BUFFER* devMode = GetContextDevMode(context);
  PRIVATE_DEVMODE& dm = devMode->dm;
  LRESULT row = SendItem(page, kResolutionList, CB_GETCURSEL);
  if (row != CB_ERR) dm.resolutionIndex = static_cast<INT32>(row);
  dm.ditherId = CheckedDither(page);
  // The bars hold positions only within their ranges, so a stored value outside them is replaced
  // by the nearest end here.
  dm.threshold = TrackPosition(page, kThresholdBar);
  dm.density = TrackPosition(page, kDensityBar);
  // Changes one bit and keeps the other flags. Where the check box is only hidden, it still
  // carries the bit that FillGraphicsPage put in it, so the setting survives the round trip.
  if (IsItemChecked(page, kPriorityCheck))
    dm.priorityFlags |= kPriorityGraphics;
  else
    dm.priorityFlags &= static_cast<BYTE>(~kPriorityGraphics);
  InitPublicDevMode(devMode, GetContextPrinterName(context));
}

// Reads the controls and not the DEVMODE, which does not have the user's changes until the page
// loses activation.
bool ShowsDefaults(HWND page) {
  return SendItem(page, kResolutionList, CB_GETCURSEL) == kDefaultSettings.resolutionIndex && IsItemChecked(page, kCoarse) &&
         TrackPosition(page, kThresholdBar) == kDefaultThreshold && !IsItemChecked(page, kPriorityCheck) &&
         TrackPosition(page, kDensityBar) == kDefaultSettings.density;
}

void ResetGraphicsPage(HWND page, UI_CONTEXT* context) {
  // A page that already shows the defaults is not marked as changed.
  if (ShowsDefaults(page)) return;
  DEVMODE_BUFFER* devMode = GetContextDevMode(context);
  // The defaults go into the DEVMODE first and the controls are filled from there. Checking a
  // radio button by program sends no BN_CLICKED, so the sample must be repainted and the page
  // marked explicitly.
  InitGraphicsDefaults(devMode);
  FillGraphicsPage(devMode, page);
  RepaintSample(page);
  MarkPageChanged(page);
}

BOOL OnCommand(HWND page, int id, WORD code) {
  UI_CONTEXT* context = PageContext(page);
  if (!context) return FALSE;
  switch (id) {
    case kDefaultsButton:
      if (code == BN_CLICKED) ResetGraphicsPage(page, context);
      return TRUE;
    case kResolutionList:
      // Sent for the user's choice but not for CB_SETCURSEL, so filling the page does not mark it
      // as changed.
      if (code == CBN_SELCHANGE) MarkPageChanged(page);
      return TRUE;
    case kCoarse:
    case kFine:
    case kLineArt:
    case kBlackWhite:
      // Any notification of a radio button repaints the sample, but only a click counts as a
      // change.
      RepaintSample(page);
      if (code == BN_CLICKED) {
        EnableThresholdControls(page, id == kBlackWhite);
        MarkPageChanged(page);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL OnScroll(HWND page, WORD code, HWND from) {
  // TB_ENDTRACK is the highest code a trackbar sends; larger ones are not for this page.
  if (code > TB_ENDTRACK) return FALSE;
  // A NULL sender is ruled out first, since it would equal the NULL that GetDlgItem returns for a
  // missing control.
  if (from && from == GetDlgItem(page, kThresholdBar)) ShowNumber(page, kThresholdText, TrackPosition(page, kThresholdBar));
  if (from && from == GetDlgItem(page, kDensityBar)) ShowDensityText(page, TrackPosition(page, kDensityBar));
  MarkPageChanged(page);
  return TRUE;
}

// The page's answer to the sheet; DWLP_MSGRESULT 0 lets the sheet go on (leave, apply, show).
BOOL Answer(HWND page, BOOL result) {
  // The sheet takes its answer from this slot; the returned BOOL only tells the dialog manager
  // whether the message was handled.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return result;
}

BOOL OnNotify(HWND page, const NMHDR* header) {
  UI_CONTEXT* context = PageContext(page);
  if (!header || !context) return FALSE;
  if (auto common = AnswerSheetNotification(page, context, header->code)) return static_cast<BOOL>(*common);
  switch (header->code) {
    // Sent when the user turns to another page and also before OK or Apply takes effect, so the
    // DEVMODE is up to date in both cases.
    case PSN_KILLACTIVE:
      WriteGraphicsPage(page, context);
      return Answer(page, TRUE);
    case PSN_SETACTIVE:
      return Answer(page, TRUE);
    default:
      return FALSE;
  }
}

// Tests the buttons in the same order as CheckedDither, so the sample shown belongs to the method
// that would be stored.
int SampleBitmap(HWND page) {
  for (const DitherSample& s : kSamples)
    if (IsItemChecked(page, s.radio)) return s.bitmap;
  return kCoarseSample;
}

// The chosen method's sample at the item's top-left corner, at the bitmap's own size.
BOOL DrawSample(HWND page, const DRAWITEMSTRUCT* item) {
  if (!item || item->CtlID != static_cast<UINT>(kSample)) return FALSE;
  // Loaded anew for each paint and freed on every way out of the function.
  ScopedBitmap bitmap(LoadBitmapW(GetDriverModule(), MAKEINTRESOURCEW(SampleBitmap(page))));
  BITMAP size{};
  // From here on a failure still answers TRUE: the item is this page's own, and it just stays
  // undrawn.
  if (!bitmap || GetObjectW(bitmap.get(), sizeof size, &size) != sizeof size) return TRUE;
  ScopedMemoryDc memory(CreateCompatibleDC(item->hDC));
  HGDIOBJ old = memory ? SelectObject(memory.get(), bitmap.get()) : nullptr;
  if (!old) return TRUE;
  StretchBlt(item->hDC, item->rcItem.left, item->rcItem.top, size.bmWidth, size.bmHeight, memory.get(), 0, 0,
             size.bmWidth, size.bmHeight, SRCCOPY);
  // The bitmap must leave the DC before the scoped handles are released, because a bitmap still
  // selected into a DC cannot be deleted.
  SelectObject(memory.get(), old);
  return TRUE;
}

}  // namespace

void FillGraphicsPage(const DEVMODE_BUFFER* devMode, HWND page) {
  const PRIVATE_DEVMODE& dm = devMode->dm;
  // An index without a row leaves the list with no selection, which WriteGraphicsPage recognises
  // as CB_ERR.
  SendItem(page, kResolutionList, CB_SETCURSEL, static_cast<WPARAM>(dm.resolutionIndex));
  SendItem(page, kThresholdBar, TBM_SETPOS, TRUE, dm.threshold);
  // Read back from the bar so that text and slider agree: a stored 300 is clamped and shown as
  // 255.
  ShowNumber(page, kThresholdText, TrackPosition(page, kThresholdBar));
  SendItem(page, kDensityBar, TBM_SETPOS, TRUE, dm.density);
  ShowDensityText(page, dm.density);
  CheckDlgButton(page, kPriorityCheck, (dm.priorityFlags & kPriorityGraphics) ? BST_CHECKED : BST_UNCHECKED);
  // CheckDlgButton changes only the button it names, so the whole group is cleared before one is
  // checked.
  for (int id : {kFine, kCoarse, kLineArt, kBlackWhite}) CheckDlgButton(page, id, BST_UNCHECKED);
  // Only a dithering radio button is checked from the field; any other id would be another control.
  if (dm.ditherId >= kCoarse && dm.ditherId <= kBlackWhite) CheckDlgButton(page, dm.ditherId, BST_CHECKED);
  // The bar's clamped position has the last word: a stored density of 5 is shown as 3.
  ShowDensityText(page, TrackPosition(page, kDensityBar));
  EnableThresholdControls(page, dm.ditherId == kBlackWhite);
}

void ShowDensityText(HWND page, int value) {
  if (!kPageModel.signedDensity) return ShowNumber(page, kDensityText, value);
  WCHAR sign[kZeroSignChars] = {};
  // The sign is kept apart from the digits, which are printed without one below: -2 becomes "-"
  // and 2, and 0 gets its sign from the string table. If that string cannot be loaded, the sign
  // stays empty and plain "0" appears.
  if (value > 0)
    CopyString(sign, kZeroSignChars, u"+");
  else if (value < 0)
    CopyString(sign, kZeroSignChars, u"-");
  else
    LoadStringW(GetDriverModule(), kZeroSignString, sign, kZeroSignChars);
  WCHAR text[16];
  FormatStringW(text, 16, u"%s%d", sign, value < 0 ? -value : value);
  SetDlgItemTextW(page, kDensityText, text);
}

INT_PTR CALLBACK GraphicsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // Help messages are answered before the page's own handling; an empty answer lets the message go
  // on to the switch.
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kHelpIds)) return *help;
  switch (message) {
    case WM_INITDIALOG:
      return InitGraphicsPage(page, lParam);
    case WM_DRAWITEM:
      return DrawSample(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND:
      return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
      return OnScroll(page, LOWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY:
      return OnNotify(page, reinterpret_cast<const NMHDR*>(lParam));
    default:
      return FALSE;
  }
}
