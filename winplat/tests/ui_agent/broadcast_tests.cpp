// The DEVMODE-change broadcast and the beeps: recorded in this process and in the machine's ui.log.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/ui_agent_control.h>
#include <winuser.h>

#include "testkit/machine_test.h"
#include "testkit/ui_agent.h"

static_assert(WM_DEVMODECHANGE == 0x001B && SMTO_NORMAL == 0 && SMTO_BLOCK == 1 && SMTO_ABORTIFHUNG == 2 &&
              SMTO_NOTIMEOUTIFNOTHUNG == 8);

namespace {

class BroadcastTest : public testkit::MachineTest {};

}  // namespace

TEST_F(BroadcastTest, DevModeChangeIsRecorded) {
  WCHAR device[] = u"ORBELL VT-M3100";
  DWORD_PTR result = 7;
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(device), SMTO_ABORTIFHUNG,
                                1000, &result),
            0);
  EXPECT_EQ(result, 0u);
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(u"ORBELL VT-M220"),
                                SMTO_NORMAL, 500, nullptr),
            0);

  auto sent = winplat::RecordedBroadcasts();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].message, static_cast<UINT>(WM_DEVMODECHANGE));
  EXPECT_EQ(sent[0].wparam, 0u);
  EXPECT_EQ(sent[0].text, u"ORBELL VT-M3100");
  EXPECT_EQ(sent[0].flags, static_cast<UINT>(SMTO_ABORTIFHUNG));
  EXPECT_EQ(sent[0].timeout, 1000u);
  EXPECT_EQ(sent[1].text, u"ORBELL VT-M220");

  auto log = testkit::UiLogOf("broadcast");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, u"ORBELL VT-M3100");
  EXPECT_EQ(log[0].fields["message"], "27 (WM_DEVMODECHANGE)");
  EXPECT_EQ(log[0].fields["wparam"], "0");
  EXPECT_EQ(log[0].pid, GetCurrentProcessId());

  winplat::ClearRecordedBroadcasts();
  EXPECT_TRUE(winplat::RecordedBroadcasts().empty());
}

TEST_F(BroadcastTest, OtherWindowsDoNotExist) {
  DWORD_PTR result = 0;
  SetLastError(0);
  EXPECT_EQ(SendMessageTimeoutW(reinterpret_cast<HWND>(0x1234), WM_DEVMODECHANGE, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(winplat::RecordedBroadcasts().empty());
}

TEST_F(BroadcastTest, EachBeepIsALineOfTheUiLog) {
  EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
  EXPECT_TRUE(MessageBeep(MB_ICONHAND));
  auto log = testkit::UiLogOf("beep");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].fields["type"], "4294967295");
  EXPECT_EQ(log[1].fields["type"], "16");
}
