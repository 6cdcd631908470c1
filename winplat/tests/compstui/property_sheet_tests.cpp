// The common property-sheet library's entry point with answers chosen by the test: calls recorded.
#include <compstui.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/control.h>

#include "testkit/machine_test.h"

namespace {

LONG CALLBACK SheetCallback(PPROPSHEETUI_INFO, LPARAM) { return 1; }

class PropertySheetTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::ClearPropertySheetCalls();
  }
  void TearDown() override {
    winplat::ClearPropertySheetCalls();
    MachineTest::TearDown();
  }
};

TEST_F(PropertySheetTest, ACallIsRecordedAndAnsweredAsChosen) {
  HMODULE module = LoadLibraryW(u"compstui.dll");
  ASSERT_NE(module, nullptr);
  auto sheet = reinterpret_cast<decltype(&CommonPropertySheetUIW)>(GetProcAddress(module, "CommonPropertySheetUIW"));
  ASSERT_NE(sheet, nullptr);
  DWORD result = 0xDEADBEEF;
  winplat::SetPropertySheetAnswer(0, CPSUI_CANCEL);
  EXPECT_EQ(sheet(reinterpret_cast<HWND>(0x1234), &SheetCallback, 77, &result), 0);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  winplat::SetPropertySheetAnswer(1, CPSUI_OK);
  EXPECT_EQ(sheet(nullptr, &SheetCallback, 78, &result), 1);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(sheet(nullptr, &SheetCallback, 79, nullptr), 1);

  std::vector<winplat::PropertySheetCall> calls = winplat::PropertySheetCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].owner, reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(calls[0].callback, &SheetCallback);
  EXPECT_EQ(calls[0].param, 77);
  EXPECT_EQ(calls[2].param, 79);
  FreeLibrary(module);
}

TEST_F(PropertySheetTest, RefusalsAndTheFaultSwitch) {
  DWORD result = 0;
  SetLastError(0);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  winplat::FailNext("CommonPropertySheetUIW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetCallback, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_TRUE(winplat::PropertySheetCalls().empty());
  winplat::ClearFaults();
}

// A header is copied only when asked for, so a param that is no pointer is never read.
TEST_F(PropertySheetTest, TheHeaderIsCopiedAsTheCallSawIt) {
  DWORD result = 0;
  winplat::SetPropertySheetAnswer(0, CPSUI_CANCEL);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetCallback, 80, &result), 0);
  BYTE header[6] = {6, 0, 1, 2, 3, 4};
  winplat::SetPropertySheetHeaderCopy(4);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetCallback, reinterpret_cast<LPARAM>(header), &result), 0);
  header[2] = 9;
  std::vector<winplat::PropertySheetCall> calls = winplat::PropertySheetCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].header.empty());
  EXPECT_EQ(calls[1].header, (std::vector<BYTE>{6, 0, 1, 2}));
  winplat::ClearPropertySheetCalls();
  winplat::SetPropertySheetAnswer(0, CPSUI_CANCEL);
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetCallback, 81, &result), 0);
  EXPECT_TRUE(winplat::PropertySheetCalls().at(0).header.empty());
}

}  // namespace
