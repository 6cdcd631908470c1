// Model A's advanced page in the real document sheet: what leaving the page does with a device session
// that an interrupted request left open, and with the sheet's DEVMODE; the reading dialog ended before
// its worker was done.
#include <gtest/gtest.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_agent_control.h>
#include <winspool.h>

#include <algorithm>
#include <memory>

#include "document_sheet_fixture.h"
#include "driver/ui/advanced_page.h"

#if defined(ORBELL_MODEL_A)
namespace uitest {
namespace {

constexpr int kAdvancedPageIndex = 4, kPaperPageIndex = 0;

class AdvancedPageModelA : public DocumentSheetTest {};

TEST_F(AdvancedPageModelA, LeavingThePageEndsAnOpenSessionAndRebuildsThePublicDevMode) {
  struct Case {
    const char* what;
    bool session;
    INT32 references;
  } const cases[] = {
      {"a session held twice", true, 2},
      {"no session", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(kAdvancedPageIndex));
    UI_CONTEXT* context = SheetContext();
    ASSERT_NE(context, nullptr);
    HANDLE session = nullptr;
    if (c.session) {
      ASSERT_TRUE(OpenPrinterW(name_.data(), &session, nullptr));
    }
    context->deviceSessionPrinter = session;
    context->deviceSessionCount = c.references;
    // A public field the rebuild sets from the driver's own rules.
    context->devMode->dm.dmPublic.dmScale = 50;
    ASSERT_TRUE(sheet_.SelectPage(kPaperPageIndex));
    EXPECT_EQ(context->deviceSessionCount, 0);
    EXPECT_EQ(context->deviceSessionPrinter, nullptr);
    EXPECT_EQ(context->devMode->dm.dmPublic.dmScale, 100);
    Close(false);
  }
}

TEST_F(AdvancedPageModelA, AReadingDialogEndedBeforeItsWorkerPostedLetsTheWorkerFinishFirst) {
  // Nothing a person can do ends dialog 122; the machine's guard ends it while the worker's reading (the
  // test machine has no utility library, so it tries three times half a second apart) still runs.
  winplat::SetDialogGuard(100);
  auto context = std::make_unique<UI_CONTEXT>();
  std::copy(name_.begin(), name_.end(), context->printerName);
  // On the heap and freed at once: the worker writing after the dialog went would write into freed memory.
  auto request =
      std::make_unique<DEVICE_INFO_REQUEST>(DEVICE_INFO_REQUEST{context.get(), context->printerName, 0, 0, 0});
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDeviceInfoDialog), nullptr, DeviceInfoDialogProc,
                            reinterpret_cast<LPARAM>(request.get())),
            -1);
  EXPECT_NE(request->result, 0) << "the worker had not finished when the dialog went";
  request.reset();
  winplat::SetDialogGuard(0);
  winplat::ClearUiLog();  // the guard's end is this test's own doing
}

}  // namespace
}  // namespace uitest
#endif
