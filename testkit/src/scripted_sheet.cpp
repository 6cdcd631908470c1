// The scripted user's property-sheet actions, made of the dialog actions on the sheet's tab control
// and buttons.
#include "testkit/scripted_sheet.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winplat/propsheet_control.h>

namespace testkit {
namespace {

// A message answered by the sheet's own thread.
LRESULT ask(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  // A send that fails or times out counts as the answer 0, so a hung sheet cannot block the test
  // for good.
  DWORD_PTR out = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, kInputWaitMs, &out)) return 0;
  return static_cast<LRESULT>(out);
}

}  // namespace

Sheet Sheet::WaitFor(std::u16string_view caption, DWORD ms) {
  Dialog d = Dialog::WaitForCaption(caption, ms);
  // A matching caption may belong to some other dialog, so one that returns no tab control for
  // PSM_GETTABCONTROL is turned away. When `d` is null, WaitForCaption has already recorded the
  // failure and none is added here.
  if (d && !ask(d.hwnd(), PSM_GETTABCONTROL)) {
    ADD_FAILURE() << "the dialog is no property sheet";
    return Sheet();
  }
  return Sheet(d.hwnd());
}

HWND Sheet::tab() const { return hwnd() ? reinterpret_cast<HWND>(ask(hwnd(), PSM_GETTABCONTROL)) : nullptr; }

Dialog Sheet::Page() const {
  return Dialog(hwnd() ? reinterpret_cast<HWND>(ask(hwnd(), PSM_GETCURRENTPAGEHWND)) : nullptr);
}

int Sheet::PageIndex() const {
  HWND t = tab();
  return t ? static_cast<int>(ask(t, TCM_GETCURSEL)) : -1;
}

bool Sheet::ApplyEnabled() const { return dialog_.Enabled(ID_APPLY_NOW); }

bool Sheet::SelectPage(int index) {
  HWND t = tab();
  if (!t) {
    ADD_FAILURE() << "select page " << index << ": the sheet is not open";
    return false;
  }
  // SelectTab looks its control up by id inside the sheet, so the tab control's handle is turned
  // back into its id.
  return dialog_.SelectTab(GetDlgCtrlID(t), index);
}

bool Sheet::Ok() { return dialog_.Click(IDOK); }
bool Sheet::Cancel() { return dialog_.Click(IDCANCEL); }
bool Sheet::Apply() { return dialog_.Click(ID_APPLY_NOW); }

StrictSheets::StrictSheets() { winplat::SetSheetStrict(true); }

StrictSheets::~StrictSheets() {
  // The late calls are reported before strict mode is switched off. Each one becomes its own test
  // failure.
  for (const std::string& call : winplat::LateSheetCalls())
    ADD_FAILURE() << "a page ran after its context was released: " << call;
  winplat::SetSheetStrict(false);
}

}  // namespace testkit
