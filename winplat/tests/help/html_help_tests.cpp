// The help viewer's entry point: calls recorded as made, from the library a program loads by name.
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/help_control.h>

#include "testkit/machine_test.h"

namespace {

// Calls HtmlHelpW, both through a pointer looked up in the loaded library and directly, then reads
// back the list of recorded calls. Each call returns a null window, so the tests judge it by its
// record, or by the last error when a fault is injected.
class HtmlHelpTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The record outlives a single test; without clearing it, the size checks and indexes would
    // count earlier calls.
    winplat::ClearHtmlHelpCalls();
  }
};

TEST_F(HtmlHelpTest, CallsAreRecordedAndShowNoWindow) {
  HMODULE module = LoadLibraryW(u"hhctrl.ocx");
  ASSERT_NE(module, nullptr);
  auto help = reinterpret_cast<decltype(&HtmlHelpW)>(GetProcAddress(module, "HtmlHelpW"));
  ASSERT_NE(help, nullptr);
  // Pairs of control and help context, ended by a zero pair. The call records the address of this
  // array as its data, not the contents.
  const DWORD ids[] = {1001, 5001, 0, 0};
  EXPECT_EQ(help(reinterpret_cast<HWND>(0x42), u"orbell.chm", HH_HELP_CONTEXT, 5001), nullptr);
  EXPECT_EQ(help(nullptr, u"orbell.chm", HH_TP_HELP_WM_HELP, reinterpret_cast<DWORD_PTR>(ids)), nullptr);
  EXPECT_EQ(help(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
  auto calls = winplat::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].caller, reinterpret_cast<HWND>(0x42));
  EXPECT_EQ(calls[0].file, u"orbell.chm");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_HELP_CONTEXT));
  EXPECT_EQ(calls[0].data, 5001u);
  EXPECT_EQ(calls[1].data, reinterpret_cast<DWORD_PTR>(ids));
  // A null file name is recorded as an empty string.
  EXPECT_TRUE(calls[2].file.empty());
  FreeLibrary(module);
}

TEST_F(HtmlHelpTest, APopupKeepsACopyOfItsRecordOnlyWhenItsSizeIsRight) {
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.idString = 2301;
  popup.pszText = u"text";
  popup.pt = {-1, -1};
  popup.clrForeground = popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = {10, 10, 10, 0};
  HWND caller = reinterpret_cast<HWND>(0x42);
  HtmlHelpW(caller, u"orbell.chm::/popup/define.txt", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  // Were only the pointer kept, calls[0] would now show idString 0 and not 2301.
  popup.idString = 0;  // the caller's record goes away after the call
  // A cbStruct other than sizeof popup still gets the call recorded, but with no popup copy.
  popup.cbStruct = 64;
  HtmlHelpW(caller, u"orbell.chm::/popup/define.txt", HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
  HtmlHelpW(caller, u"orbell.chm", HH_DISPLAY_TOC, 0);
  auto calls = winplat::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  ASSERT_TRUE(calls[0].popup);
  EXPECT_EQ(calls[0].popup->idString, 2301u);
  EXPECT_EQ(calls[0].popup->pt.x, -1);
  EXPECT_EQ(calls[0].popup->rcMargins.right, 10);
  EXPECT_EQ(calls[0].popup->rcMargins.bottom, 0);
  EXPECT_EQ(calls[0].popup_text, u"text");
  // pszFont was left null by the zero initialisation, which gives an empty font name.
  EXPECT_TRUE(calls[0].popup_font.empty());
  EXPECT_FALSE(calls[1].popup);
  EXPECT_FALSE(calls[2].popup);
  EXPECT_EQ(calls[2].command, static_cast<UINT>(HH_DISPLAY_TOC));
}

TEST_F(HtmlHelpTest, TheFaultSwitchFailsTheCallUnrecorded) {
  winplat::FailNext("HtmlHelpW", ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(HtmlHelpW(nullptr, u"orbell.chm", HH_DISPLAY_TOPIC, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(winplat::HtmlHelpCalls().empty());
  // Leaves no armed fault behind for later tests.
  winplat::ClearFaults();
}

}  // namespace
