// Model A's advanced page in the real document sheet: what leaving the page does with a device session
// that an interrupted request left open, and with the sheet's DEVMODE.
#include <gtest/gtest.h>
#include <winspool.h>

#include "document_sheet_fixture.h"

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

}  // namespace
}  // namespace uitest
#endif
