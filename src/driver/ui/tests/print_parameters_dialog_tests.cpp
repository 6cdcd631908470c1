// The print-parameters page in sheets made for it (no sheet of the driver adds it), worked by the
// scripted user: which controls it offers for which printer and user, the About box it opens, the
// public part of the DEVMODE it rebuilds when it is left, and its OK in a printer sheet.
#include <compstui.h>
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/control.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>
#include <winplat/propsheet_control.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/module_info.h"
#include "driver/ui/about_dialog.h"
#include "driver/ui/print_parameters_dialog.h"
#include "driver/ui/ui_context.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {
namespace {

// The caption is both given to the sheet in Open and used there to find it on screen, so one
// constant keeps the two from drifting apart.
constexpr char16_t kCaption[] = u"Print parameters";

// The printer sheet with the page added beside the driver's own, so that the page's OK and Cancel reach
// the common property-sheet library.
LONG CALLBACK WithPrintParametersPage(PPROPSHEETUI_INFO info, LPARAM lp) {
  // The driver's own handler runs first for every reason, and its answer is returned unchanged. A
  // positive answer on INIT is required before the extra page is added, so a sheet the driver
  // refused gets no page.
  LONG answer = DrvDevicePropertySheets(info, lp);
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = GetDriverModule();
    page.pszTemplate = MAKEINTRESOURCEW(kPrintParametersDialogId);
    page.pfnDlgProc = PrintParametersDialogProc;
    // The page takes its UI context from lParam, just as Open passes it. UserData is read here
    // only after the driver's handler has run.
    page.lParam = static_cast<LPARAM>(info->UserData);
    HPROPSHEETPAGE h = CreatePropertySheetPageW(&page);
    // A page handle belongs to the sheet only once it has been added. When the library refuses it,
    // it is still owned here and must be destroyed.
    if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(h), 0))
      DestroyPropertySheetPage(h);
  }
  // Reported after the driver's handler above has already dealt with the destroy reason.
  if (info && info->Reason == PROPSHEETUI_REASON_DESTROY) winplat::SheetContextReleased();
  return answer;
}

// Counts recorded steps by comparing the whole string, so a step with another number or another
// answer is left out. Clear the recorded calls before a sheet opens, or the steps of an earlier
// one are counted too.
int SetResultCalls() {
  auto steps = winplat::PropertySheetSteps();
  return static_cast<int>(std::count(steps.begin(), steps.end(), std::string("service 9 -> 1")));
}

// Build makes the context, Open runs the modal sheet on a worker while the test thread drives it,
// and Close joins the worker. The context must outlive the sheet, and shown_ may be read only
// after Close, because the worker writes it without a lock.
class MODEL_SUITE(PrintParametersDialog) : public EntryTest {
 protected:
  void TearDown() override {
    // The worker is joined first: the page still uses the context while the sheet is open, and
    // destroying a joinable std::thread ends the process.
    if (worker_.joinable()) worker_.join();
    Release();
    winplat::ClearFaults();
    winplat::ClearPropertySheetCalls();
    EntryTest::TearDown();
  }
  // The context the printer sheet builds for a user with or without the right to change the printer.
  UI_CONTEXT* Build(bool canEdit) {
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.Flags = canEdit ? 0 : DPS_NOPERMISSION;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    context_ = BuildUiContext(nullptr, &h);
    // An ASSERT cannot be used in a function that returns a value, so callers check the returned
    // pointer themselves.
    EXPECT_NE(context_, nullptr);
    return context_;
  }
  void Release() {
    if (context_) ReleaseUiContext(context_);
    // Resetting the pointer lets a test release the context early, as the case loop does, without
    // TearDown releasing it a second time.
    context_ = nullptr;
  }
  // A sheet of the page alone over the context, run on a worker as an application would.
  testkit::Sheet Open() {
    // PropertySheetW returns only when the sheet closes, so it needs a thread of its own. The page
    // and header can be locals of that thread for the same reason.
    worker_ = std::thread([this] {
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      page.hInstance = GetDriverModule();
      page.pszTemplate = MAKEINTRESOURCEW(kPrintParametersDialogId);
      page.pfnDlgProc = PrintParametersDialogProc;
      page.lParam = reinterpret_cast<LPARAM>(context_);
      PROPSHEETHEADERW h{};
      h.dwSize = sizeof h;
      // PSH_PROPSHEETPAGE makes the sheet read ppsp rather than an array of page handles, and
      // PSH_NOAPPLYNOW leaves out the Apply button.
      h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
      h.pszCaption = reinterpret_cast<LPCWSTR>(kCaption);
      h.nPages = 1;
      h.ppsp = &page;
      shown_ = PropertySheetW(&h);
    });
    return testkit::Sheet::WaitFor(kCaption);
  }
  void Close() {
    // This waits until the sheet is gone, so press OK or Cancel first or the test hangs.
    if (worker_.joinable()) worker_.join();
  }
  // Reads the whole level 2 record, changes the attributes and writes it back, so the printer's
  // other settings keep their values.
  void SetAttributes(DWORD attributes) {
    DWORD needed = 0;
    // This call is expected to fail; it only delivers the size of the buffer.
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed)) << GetLastError();
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    pi->Attributes = attributes;
    // A null descriptor tells the spooler to leave the printer's security as it is.
    pi->pSecurityDescriptor = nullptr;
    ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0)) << GetLastError();
  }

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::thread worker_;
  UI_CONTEXT* context_ = nullptr;
  INT_PTR shown_ = 0;
};

TEST_F(MODEL_SUITE(PrintParametersDialog), OffersItsButtonForLocalPrintersAndEverythingOnlyToEditors) {
  struct Case {
    const char* what;
    bool canEdit;
    DWORD attributes;
    bool unreadable;  // the printer's attributes cannot be read
    // Permission decides for all three controls, and the network attribute then takes away only
    // the button. Rows two and three have the same attribute: read successfully it disables the
    // button, while a failed read leaves the button enabled, as for a local printer.
    bool buttonEnabled;
    bool othersEnabled;
  } const cases[] = {
      {"local printer", true, 0, false, true, true},
      {"network connection", true, PRINTER_ATTRIBUTE_NETWORK, false, false, true},
      {"network connection whose attributes cannot be read", true, PRINTER_ATTRIBUTE_NETWORK, true, true, true},
      {"user without permission", false, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetAttributes calls GetPrinterW itself, so it has to run before the fault is armed or it
    // would use the fault up.
    SetAttributes(c.attributes);
    ASSERT_NE(Build(c.canEdit), nullptr);
    // The size query passes; the read of the information itself fails.
    if (c.unreadable) winplat::FailNext("GetPrinterW", ERROR_NOT_ENOUGH_MEMORY, 1);
    testkit::Sheet sheet = Open();
    ASSERT_TRUE(sheet);
    testkit::Dialog page = sheet.Page();
    EXPECT_EQ(page.Text(301), u"各種更新");
    EXPECT_EQ(page.Text(302), u"印刷パラメータの確認・更新を行います。");
    EXPECT_EQ(page.Text(kPrintParametersButtonId), u"印刷パラメータ(&P)");
    EXPECT_EQ(page.Enabled(kPrintParametersButtonId), c.buttonEnabled);
    for (int id : {301, 302}) EXPECT_EQ(page.Enabled(id), c.othersEnabled) << id;
    ASSERT_TRUE(sheet.Cancel());
    Close();
    EXPECT_EQ(shown_, 0);
    // Build overwrites context_, so each round gives its context back before the next one starts.
    Release();
    winplat::ClearFaults();
  }
}

TEST_F(MODEL_SUITE(PrintParametersDialog), LeavingThePageRebuildsThePublicPartForThePrinter) {
  ASSERT_NE(Build(true), nullptr);
  // A reference into the context's own DEVMODE. It stays valid after Close because the context is
  // released only in TearDown.
  DEVMODEW& pub = context_->devMode->dm.dmPublic;
  const char16_t stale[] = u"Stale";
  std::memcpy(pub.dmDeviceName, stale, sizeof stale);
  // With a wrong name and both sizes zero beforehand, the values checked below can only come from
  // the page.
  pub.dmSize = 0;
  pub.dmDriverExtra = 0;
  testkit::Sheet sheet = Open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.Ok());
  Close();
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(pub.dmDeviceName)), name_);
  // 220 is the size of the public DEVMODEW; the driver's private part is whatever remains of
  // kDevModeSize.
  EXPECT_EQ(pub.dmSize, 220);
  EXPECT_EQ(pub.dmDriverExtra, kDevModeSize - 220);
}

TEST_F(MODEL_SUITE(PrintParametersDialog), ItsAboutCommandOpensTheAboutBoxWithTheContext) {
  ASSERT_NE(Build(true), nullptr);
  testkit::Sheet sheet = Open();
  ASSERT_TRUE(sheet);
  // A post returns at once and leaves this thread free to find and close the box. A send would
  // wait for the page's handler to finish.
  ASSERT_TRUE(PostMessageW(sheet.Page().hwnd(), WM_COMMAND, MAKEWPARAM(kAboutCommandId, BN_CLICKED), 0));
  testkit::Dialog about = testkit::Dialog::WaitFor(kAboutDialogId);
  ASSERT_TRUE(about);
  EXPECT_EQ(GetWindowLongPtrW(about.hwnd(), DWLP_USER), reinterpret_cast<LONG_PTR>(context_));
  EXPECT_TRUE(about.Press(VK_RETURN));
  EXPECT_TRUE(about.WaitClosed());
  ASSERT_TRUE(sheet.Cancel());
  Close();
  EXPECT_EQ(shown_, 0);
}

TEST_F(MODEL_SUITE(PrintParametersDialog), F1OpensTheHelpFileAndNoControlOffersAContextMenu) {
  ASSERT_NE(Build(true), nullptr);
  constexpr char16_t kHelpFile[] = u"C:\\Windows\\Help\\orbell.chm";
  // The size of the array includes the closing zero, so the path is terminated in the context.
  std::memcpy(context_->helpFile, kHelpFile, sizeof kHelpFile);
  testkit::Sheet sheet = Open();
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  // Cleared once the sheet is open, so only the right click and F1 below can add entries.
  winplat::ClearHtmlHelpCalls();
  winplat::ClearTrackedMenus();
  ASSERT_TRUE(page.RightClick(kPrintParametersButtonId));
  EXPECT_TRUE(winplat::TrackedMenus().empty());
  EXPECT_TRUE(winplat::HtmlHelpCalls().empty());
  ASSERT_TRUE(page.Help());
  auto calls = winplat::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
  // A null caller means that the help window is not owned by the page.
  EXPECT_EQ(calls[0].caller, nullptr);
  EXPECT_EQ(calls[0].file, kHelpFile);
  ASSERT_TRUE(sheet.Cancel());
  Close();
}

TEST_F(MODEL_SUITE(PrintParametersDialog), InAPrinterSheetItsOkConfirmsTheSheetAndCancelDoesNot) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    winplat::ClearPropertySheetCalls();
    // Each round starts without the stored value; otherwise the one written by the OK round would
    // still be found in the Cancel round.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"));
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    // Neither CPSUI_OK nor CPSUI_CANCEL, so the check below also shows that the library wrote a
    // result. The worker writes it by reference, and it is read only after Close.
    DWORD result = 0xDEAD;
    worker_ = std::thread([&] { CommonPropertySheetUIW(nullptr, WithPrintParametersPage, reinterpret_cast<LPARAM>(&h), &result); });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(kModelA ? u"ORBELL VT-M3100" : u"ORBELL VT-M220");
    ASSERT_TRUE(sheet);
    // Pages count from zero and the driver's own page was added first, which puts the extra page
    // at index 1. The button text confirms that the right page is showing.
    ASSERT_TRUE(sheet.SelectPage(1));
    EXPECT_EQ(sheet.Page().Text(kPrintParametersButtonId), u"印刷パラメータ(&P)");
    ASSERT_TRUE(ok ? sheet.Ok() : sheet.Cancel());
    Close();
    EXPECT_EQ(result, static_cast<DWORD>(ok ? CPSUI_OK : CPSUI_CANCEL));
    // OK is applied by both pages: the library's own and this one, through the sheet's first page.
    EXPECT_EQ(SetResultCalls(), ok ? 2 : 0);
    EXPECT_EQ(HasPrinterData(u"Private DevMode"), ok);
  }
}

}  // namespace
}  // namespace uitest
