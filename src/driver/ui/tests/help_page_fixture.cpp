/*
 * Runs a real one-page property sheet so that tests can drive the page-help functions through
 * window messages. Open starts the modal sheet on a worker thread and returns once the sheet and
 * its page are there; FixturePage then turns help requests and two buttons into calls of the
 * functions under test. SetUp must have loaded the module first, because the page's template comes
 * from it.
 */
#include "help_page_fixture.h"

#include <gtest/gtest.h>
#include <prsht.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>

#include <algorithm>

#include "driver/ui/page_help.h"
#include "testkit/processes.h"

namespace uitest {
namespace {

constexpr int kHelpIds[] = {kFixtureEdit, kFixtureNoHelpId, kFixtureHidden, kFixtureOff, kFixtureLabel, 0};

INT_PTR CALLBACK FixturePage(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      // For a property page, lp points to its PROPSHEETPAGEW, whose lParam is the context set in
      // Open; it is kept with the window for later messages.
      SetWindowLongPtrW(page, DWLP_USER, lp);
      return TRUE;
    case WM_HELP:
      ShowPageHelp(PageContext(page));
      return TRUE;
    case WM_CONTEXTMENU:
      ShowContextHelpMenu(page, reinterpret_cast<HWND>(wp), lp, kHelpIds);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kFixturePopup) ShowPopupHelp(page, kFixtureEdit, kFixturePopupString);
      if (LOWORD(wp) == kFixtureLock) DisableAllControls(page);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void HelpPageTest::SetUp() {
  MachineTest::SetUp();
  winplat::ClearHtmlHelpCalls();
  winplat::ClearTrackedMenus();
  std::u16string path = testkit::install_program(PAGE_HELP_FIXTURE_DLL, u"C:\\Windows\\System32");
  module_ = LoadLibraryW(path.c_str());
  ASSERT_NE(module_, nullptr);
  std::copy(std::begin(kFixtureHelpFile), std::end(kFixtureHelpFile), context_->helpFile);
}

void HelpPageTest::Open(bool applyButton) {
  worker_ = std::thread([this, applyButton] {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.hInstance = module_;
    page.pszTemplate = MAKEINTRESOURCEW(900);
    page.pfnDlgProc = FixturePage;
    page.lParam = reinterpret_cast<LPARAM>(context_.get());
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = applyButton ? 0 : PSH_NOAPPLYNOW;
    header.pszCaption = u"Help sheet";
    header.nPages = 1;
    header.phpage = &handle;
    PropertySheetW(&header);
  });
  sheet_ = testkit::Sheet::WaitFor(u"Help sheet");
  ASSERT_TRUE(sheet_);
  page_ = sheet_.Page();
  ASSERT_TRUE(page_);
}

void HelpPageTest::TearDown() {
  // The sheet is closed first, because the worker stays in PropertySheetW until then and the join
  // would not return. The module goes last, as the page was created from it.
  if (sheet_ && IsWindow(sheet_.hwnd())) sheet_.Cancel();
  if (worker_.joinable()) worker_.join();
  if (module_) FreeLibrary(module_);
  MachineTest::TearDown();
}

}  // namespace uitest
