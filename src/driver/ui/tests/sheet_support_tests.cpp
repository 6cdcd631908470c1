// What the pages call on their sheet beside applying it: the sheet-changed report, the context-help
// style, the sheet's windows and their sizes, the page's user data, the halftone dialogs of "htui" and
// the public part of the DEVMODE.
#include <gtest/gtest.h>
#include <prsht.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/htui_control.h>
#include <winplat/modules_control.h>

#include <cstring>
#include <string>

#include "driver/common/tests/model_suite.h"
#include "driver/ui/sheet_support.h"
#include "help_page_fixture.h"

namespace uitest {
namespace {

// Open, from the base fixture, shows a real sheet with one page, and the tests call the support
// functions on its windows directly. TearDown makes the halftone library and its function visible
// again before the base class cleans up.
class MODEL_SUITE(SheetSupport) : public HelpPageTest {
 protected:
  void SetUp() override {
    HelpPageTest::SetUp();
    winplat::ClearHtuiCalls();
  }
  void TearDown() override {
    winplat::SetVirtualModuleHidden(u"htui.dll", false);
    winplat::SetVirtualExportHidden(u"htui.dll", "HTUI_ColorAdjustmentW", false);
    winplat::ClearHtuiCalls();
    HelpPageTest::TearDown();
  }
  // Asks the sheet itself for its tab control, which gives a handle obtained independently of
  // FindSheetWindow.
  HWND Tab() const { return reinterpret_cast<HWND>(SendMessageW(sheet_.hwnd(), PSM_GETTABCONTROL, 0, 0)); }
  // Gives the outer size, frame included, taken from screen coordinates.
  static SIZE SizeOf(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return {r.right - r.left, r.bottom - r.top};
  }
};

TEST_F(MODEL_SUITE(SheetSupport), TheSheetsWindowsAndTheirSizes) {
  Open();
  HWND page = page_.hwnd(), edit = page_.Item(kFixtureEdit);
  // The selector picks the window: 1 the parent, 2 the tab control beside the given window, 3 the
  // window itself. Anything outside 1 to 3 gives null.
  EXPECT_EQ(FindSheetWindow(page, 1), sheet_.hwnd());
  EXPECT_EQ(FindSheetWindow(page, 2), Tab());  // the tab control lies after the page
  EXPECT_EQ(FindSheetWindow(page, 3), page);
  EXPECT_EQ(FindSheetWindow(page, 0), nullptr);
  EXPECT_EQ(FindSheetWindow(page, 4), nullptr);
  EXPECT_EQ(FindSheetWindow(edit, 2), nullptr);  // no tab control among the page's controls

  const SIZE tab = SizeOf(Tab());
  // Impossible sizes, so a refused call is seen to leave the output alone.
  SIZE got{-1, -1};
  // During WM_INITDIALOG both the read and the later resize are refused with 0; with WM_COMMAND
  // the same calls succeed.
  EXPECT_EQ(GetSheetWindowSize(page, &got, 2, WM_INITDIALOG), 0);
  EXPECT_EQ(got.cx, -1);
  EXPECT_EQ(GetSheetWindowSize(page, &got, 2, WM_COMMAND), 1);
  EXPECT_EQ(got.cx, tab.cx);
  EXPECT_EQ(got.cy, tab.cy);
  EXPECT_EQ(GetSheetWindowSize(edit, &got, 2, WM_COMMAND), 0);

  RECT before{};
  GetWindowRect(edit, &before);
  // Width and height grow by different amounts, so mixing up the two would be noticed.
  const SIZE bigger{tab.cx + 10, tab.cy + 20}, small{30, 12};
  EXPECT_EQ(SetSheetWindowSize(page, &bigger, 2, WM_INITDIALOG), 0);
  EXPECT_EQ(SizeOf(Tab()).cx, tab.cx);
  EXPECT_EQ(SetSheetWindowSize(page, &bigger, 2, WM_COMMAND), 1);
  EXPECT_EQ(SizeOf(Tab()).cx, bigger.cx);
  EXPECT_EQ(SizeOf(Tab()).cy, bigger.cy);
  // Selector 3 resizes the control itself, and the message argument is left at its default, which
  // lets the call through.
  EXPECT_EQ(SetSheetWindowSize(edit, &small, 3), 1);
  RECT after{};
  GetWindowRect(edit, &after);
  EXPECT_EQ(after.left, before.left);  // resized where it is
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, small.cx);
  EXPECT_EQ(after.bottom - after.top, small.cy);
  EXPECT_EQ(SetSheetWindowSize(edit, &small, 9), 0);
}

TEST_F(MODEL_SUITE(SheetSupport), TheSheetChangedReportByLevelFromWindows2000On) {
  Open(true);
  HWND page = page_.hwnd(), edit = page_.Item(kFixtureEdit);
  // The answer and the effect are separate. Level 1 from the page answers 1 although the message
  // reaches no sheet, and so does level 0 on version 4.0, where the sheet stays unchanged. Only an
  // unknown level answers 0.
  struct Case {
    const char* what;
    const char* major;
    const char* minor;
    HWND window;
    int level;
    LRESULT answer;
    bool changed;
  } const cases[] = {
      {"level 0: the page's parent", "5", "0", page, 0, 1, true},
      {"level 1: the control's grandparent", "6", "3", edit, 1, 1, true},
      {"level 1 from the page reaches no sheet", "10", "0", page, 1, 1, false},
      {"another level", "10", "0", page, 2, 0, false},
      {"before Windows 2000", "4", "0", page, 0, 1, false},
  };
  for (const Case& c : cases) {
    winplat::SetMachineSetting("os", "MajorVersion", c.major);
    winplat::SetMachineSetting("os", "MinorVersion", c.minor);
    // Takes back the change reported in the previous row, so the Apply button starts disabled and
    // shows the effect of this row alone.
    SendMessageW(sheet_.hwnd(), PSM_UNCHANGED, 0, 0);
    ASSERT_FALSE(sheet_.ApplyEnabled()) << c.what;
    EXPECT_EQ(NotifySheetChanged(c.window, c.level), c.answer) << c.what;
    EXPECT_EQ(sheet_.ApplyEnabled(), c.changed) << c.what;
  }
}

TEST_F(MODEL_SUITE(SheetSupport), TheContextHelpStyleAndThePagesUserData) {
  Open();
  HWND edit = page_.Item(kFixtureEdit), off = page_.Item(kFixtureOff), label = page_.Item(kFixtureLabel);
  // Level 2 leaves the style off, while level 3 and the default level set it. Each call uses its
  // own control, so no result hides another.
  AddContextHelpStyle(edit, 2);
  AddContextHelpStyle(off, 3);
  AddContextHelpStyle(label);
  EXPECT_EQ(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, 0);
  EXPECT_EQ(GetWindowLongPtrW(off, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);
  EXPECT_EQ(GetWindowLongPtrW(label, GWL_EXSTYLE) & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);

  HWND page = page_.hwnd();
  // The page keeps its own data in DWLP_USER, so the original value is put back at the end, before
  // the sheet closes.
  const LONG_PTR kept = GetWindowLongPtrW(page, DWLP_USER);
  EXPECT_EQ(GetPageUserData(page), kept);
  // The setter returns the value it replaces.
  EXPECT_EQ(SetPageUserData(page, 0x5A5A), kept);
  EXPECT_EQ(GetPageUserData(page), 0x5A5A);
  SetPageUserData(page, kept);
}

TEST_F(MODEL_SUITE(SheetSupport), TheColourAdjustmentDialogOfTheHalftoneLibrary) {
  std::u16string name = u"Orbell label printer";
  std::copy(name.begin(), name.end() + 1, context_->printerName);
  COLORADJUSTMENT ca{};
  ca.caSize = sizeof ca;
  ca.caContrast = 25;
  winplat::SetHtuiAnswer(1);
  EXPECT_EQ(ShowColorAdjustment(context_.get(), &ca, TRUE, FALSE), 1);
  auto calls = winplat::HtuiCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].function, "HTUI_ColorAdjustmentW");
  EXPECT_EQ(calls[0].name, name);
  EXPECT_EQ(calls[0].picture, nullptr);
  EXPECT_FALSE(calls[0].picture_title_given);
  // The dialog gets the caller's own record, so its changes reach the caller directly. The device
  // adjustment below works on a copy instead.
  EXPECT_EQ(calls[0].record, &ca);
  ASSERT_TRUE(calls[0].adjustment);
  EXPECT_EQ(calls[0].adjustment->caContrast, 25);
  EXPECT_EQ(calls[0].mono_only, FALSE);
  EXPECT_EQ(calls[0].update_permission, TRUE);
  // Both switches are reversed from the first call, so swapped arguments would show. The halftone
  // function takes them in the other order, mono first and permission second.
  EXPECT_EQ(ShowColorAdjustment(context_.get(), &ca, FALSE, TRUE), 1);
  calls = winplat::HtuiCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].mono_only, TRUE);
  EXPECT_EQ(calls[1].update_permission, FALSE);

  // A missing function and a missing library both give -1, which differs from the answer 1 set
  // above. The count at the end shows that none of these calls reached a dialog.
  winplat::SetVirtualExportHidden(u"htui.dll", "HTUI_ColorAdjustmentW");
  EXPECT_EQ(ShowColorAdjustment(context_.get(), &ca, TRUE, FALSE), -1);
  winplat::SetVirtualModuleHidden(u"htui.dll");
  EXPECT_EQ(ShowColorAdjustment(context_.get(), &ca, TRUE, FALSE), -1);
  DEVHTADJDATA record{};
  EXPECT_EQ(ShowDeviceColorAdjustment(context_.get(), &record, TRUE, FALSE), -1);
  EXPECT_EQ(winplat::HtuiCalls().size(), 2u);
}

TEST_F(MODEL_SUITE(SheetSupport), TheDeviceAdjustmentGetsACopyMarkedForColourAndReadOnlyWhenNoChangeIsAllowed) {
  std::u16string name = u"Orbell label printer";
  std::copy(name.begin(), name.end() + 1, context_->printerName);
  // Made-up addresses that are only compared, chosen to differ so that an exchange of the two is
  // visible.
  const auto def = reinterpret_cast<PDEVHTINFO>(0x1100), adj = reinterpret_cast<PDEVHTINFO>(0x2200);
  // Flag 1 stands for colour and 0 for mono, where any mono value other than zero counts, such as
  // 7. Without the right to change, the current adjustment moves into the default's place and the
  // adjustment pointer becomes null: 0x1100 and 0x2200 turn into 0x2200 and null.
  struct Case {
    BOOL change;
    BOOL mono;
    DWORD flags;
    PDEVHTINFO def;
    PDEVHTINFO adj;
  } const cases[] = {
      {TRUE, FALSE, 1, def, adj},
      {TRUE, TRUE, 0, def, adj},
      {FALSE, FALSE, 1, adj, nullptr},
      {FALSE, 7, 0, adj, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "change " << c.change << " mono " << c.mono);
    winplat::ClearHtuiCalls();
    // The flags start at 0xF0F0, and the copy must hold exactly 1 or 0, so they are replaced
    // rather than combined.
    DEVHTADJDATA record{0xF0F0, 300, 360, def, adj};
    EXPECT_EQ(ShowDeviceColorAdjustment(context_.get(), &record, c.change, c.mono), 0);
    EXPECT_EQ(record.DeviceFlags, 0xF0F0u);  // the caller's record stays as it was
    EXPECT_EQ(record.pAdjHTInfo, adj);
    auto calls = winplat::HtuiCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].function, "HTUI_DeviceColorAdjustmentW");
    EXPECT_EQ(calls[0].name, name);
    // A different address proves that the dialog received a copy and not the caller's record.
    EXPECT_NE(calls[0].record, &record);
    ASSERT_TRUE(calls[0].device);
    EXPECT_EQ(calls[0].device->DeviceFlags, c.flags);
    EXPECT_EQ(calls[0].device->DeviceXDPI, 300u);
    EXPECT_EQ(calls[0].device->DeviceYDPI, 360u);
    EXPECT_EQ(calls[0].device->pDefHTInfo, c.def);
    EXPECT_EQ(calls[0].device->pAdjHTInfo, c.adj);
  }
}

TEST_F(MODEL_SUITE(SheetSupport), RefreshingThePublicPartNamesThePrinter) {
  auto buffer = std::make_unique<DEVMODE_BUFFER>();
  // Everything starts at zero, so the name, the size and the scale of 100 percent must all come
  // from the refresh.
  std::memset(buffer.get(), 0, sizeof *buffer);
  std::u16string name = u"Orbell label printer";
  std::copy(name.begin(), name.end() + 1, context_->printerName);
  context_->devMode = buffer.get();
  EXPECT_EQ(RefreshPublicDevMode(context_.get()), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer->dm.dmPublic.dmDeviceName)), name);
  EXPECT_EQ(buffer->dm.dmPublic.dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(buffer->dm.dmPublic.dmScale, 100);
}

}  // namespace
}  // namespace uitest
