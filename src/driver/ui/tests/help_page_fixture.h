// The page-help and sheet-support tests' sheet: one page made from the fixture module's template 900
// (res/page_help_fixture.rc), shown by PropertySheetW on a worker with a context of its own, and worked
// by the scripted user. The page hands WM_HELP and WM_CONTEXTMENU to the shared help; its Popup button
// asks for the popup help of the edit, its Lock button disables every control.
#pragma once
#include <windows.h>

#include <memory>
#include <thread>

#include "driver/ui/ui_context.h"
#include "testkit/machine_test.h"
#include "testkit/scripted_sheet.h"

namespace uitest {

inline constexpr int kFixtureEdit = 911, kFixtureNoHelpId = 912, kFixtureUnlisted = 913, kFixtureHidden = 914,
                     kFixtureOff = 915, kFixtureOver = 916, kFixtureLabel = 917, kFixturePopup = 918,
                     kFixtureLock = 919;
inline constexpr UINT kFixturePopupString = 2301;
inline constexpr char16_t kFixtureHelpFile[] = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\ORBELL.CHM";

class HelpPageTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Shows the sheet (with an Apply button when asked) and finds its page.
  void Open(bool applyButton = false);

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::unique_ptr<UI_CONTEXT> context_ = std::make_unique<UI_CONTEXT>();
  HMODULE module_ = nullptr;
  std::thread worker_;
  testkit::Sheet sheet_;
  testkit::Dialog page_;
};

inline POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace uitest
