/*
 * Runs the document property sheet on a worker thread, because CommonPropertySheetUIW returns only
 * when the sheet closes, while the test works the pages from its own. Open fills the header and
 * starts the worker; Forward passes each callback on and keeps the sheet's context from INIT until
 * DESTROY; Close ends the sheet and joins.
 */
#include "document_sheet_fixture.h"

#include <compstui.h>
#include <winplat/compstui_control.h>
#include <winplat/propsheet_control.h>

namespace uitest {
namespace {

UI_CONTEXT* g_context = nullptr;

LONG CALLBACK Forward(PPROPSHEETUI_INFO info, LPARAM lp) {
  LONG answer = DrvDocumentPropertySheets(info, lp);
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0)
    g_context = reinterpret_cast<UI_CONTEXT*>(info->UserData);
  if (info && info->Reason == PROPSHEETUI_REASON_DESTROY) {
    g_context = nullptr;
    winplat::SheetContextReleased();
  }
  return answer;
}

}  // namespace

void DocumentSheetTest::SetUp() {
  EntryTest::SetUp();
  winplat::ClearPropertySheetCalls();
  g_context = nullptr;
  in_ = MarkedDevMode();
  out_ = UntouchedBuffer();
}

void DocumentSheetTest::TearDown() {
  // A test that stops before Close leaves the thread joinable, and destroying it so would end the
  // process.
  if (worker_.joinable()) worker_.join();
  EntryTest::TearDown();
}

testkit::Dialog DocumentSheetTest::Open(int pageIndex, DWORD extraMode, const std::function<void(UI_CONTEXT&)>& plant) {
  header_ = DOCUMENTPROPERTYHEADER{};
  header_.cbSize = sizeof header_;
  header_.hPrinter = printer_;
  header_.pszPrinterName = name_.data();
  header_.pdmIn = in_ ? &in_->dm.dmPublic : nullptr;
  header_.pdmOut = &out_->dm.dmPublic;
  header_.fMode = DM_PROMPT | DM_MODIFY | DM_COPY | extraMode;
  worker_ =
      std::thread([this] { CommonPropertySheetUIW(nullptr, Forward, reinterpret_cast<LPARAM>(&header_), &result_); });
  sheet_ = testkit::Sheet::WaitFor(u"");
  if (!sheet_ || !g_context) return testkit::Dialog();
  // Runs before the page is selected, so the page can find the planted values.
  if (plant) plant(*g_context);
  if (!sheet_.SelectPage(pageIndex)) return testkit::Dialog();
  return sheet_.Page();
}

void DocumentSheetTest::Close(bool ok) {
  EXPECT_TRUE(ok ? sheet_.Ok() : sheet_.Cancel());
  // After the join the worker has stored result_, so the test can read it.
  worker_.join();
}

UI_CONTEXT* DocumentSheetTest::SheetContext() { return g_context; }

}  // namespace uitest
