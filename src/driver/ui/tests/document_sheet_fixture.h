// The document sheet run by the common property-sheet library on a worker, as an application's
// thread, over a caller's DEVMODE, and worked by the scripted user; the sheet's context is caught from
// the library's callback so that a test can plant what another page or the printer would have set.
#pragma once
#include <winddiui.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "driver/ui/ui_context.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {

class DocumentSheetTest : public EntryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the sheet over in_ (none: the printer's own DEVMODE) with DM_PROMPT | DM_MODIFY | DM_COPY and
  // `extraMode`; `plant` runs on the context while the sheet shows its first page, then page
  // `pageIndex` is selected. An empty dialog when the sheet did not show.
  testkit::Dialog Open(int pageIndex, DWORD extraMode = 0, const std::function<void(UI_CONTEXT&)>& plant = {});
  // OK (or Cancel) and the application's call returned.
  void Close(bool ok);
  // The open sheet's context; nullptr when no sheet is open.
  static UI_CONTEXT* SheetContext();

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::unique_ptr<DEVMODE_BUFFER> in_, out_;
  DOCUMENTPROPERTYHEADER header_{};
  testkit::Sheet sheet_;
  std::thread worker_;
  DWORD result_ = 0;
};

}  // namespace uitest
