// A viewer preview as the status monitor sees it, through a recording status monitor in another
// process: the viewer's start on the INI at the first page, the pages it hears of at the pace the page
// size sets, and the notice at the page limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "langmon/monitor_globals.h"
#include "langmon/port_guard.h"
#include "langmon/preview_bitmaps.h"
#include "langmon/preview_feed.h"
#include "lm_test_support.h"
#include "optionui/runtime/ou_session.h"
#include "session_fixture.h"

namespace lmtest {
namespace {

constexpr WCHAR kServer[] = u"ORBELL Test UI:2026122710300000";
constexpr WCHAR kDriver[] = u"ORBELL VT-M3100";

using Bytes = std::vector<BYTE>;

// A command's expected bytes: the code, then words or a text at their offsets, every other byte zero.
Bytes Command(DWORD code, const std::vector<std::pair<size_t, DWORD>>& words, size_t textAt = 0,
              const std::u16string& text = {}) {
  Bytes b(sizeof(LMUI_COMMAND), 0);
  std::memcpy(b.data(), &code, 4);
  for (auto [at, w] : words) std::memcpy(b.data() + at, &w, 4);
  if (!text.empty()) std::memcpy(b.data() + textAt, text.data(), text.size() * 2);
  return b;
}

Bytes ViewerSendCommand(DWORD page, DWORD second) { return Command(LMUI_CMD_VIEWER_SEND, {{4, page}, {8, second}}); }

class MODEL_SUITE(PreviewViewer) : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBrokerConsole();
    session_ = StartRecorder(kServer);
    ASSERT_NE(session_, nullptr);
    LMUI_RESULT handled{};
    handled.result = 1;
    SetAnswer(handled);
    port_->Guard = CreatePortGuard();
    port_->MonitorSession = session_;
    port_->PreviewMode = port_->PreviewViewer = 1;
    port_->PreviewOrientation = 1;
    port_->Dpi = port_->PreviewDpi = 360;
    port_->TapeDots = 12;
    port_->PreviewLineDots = 6;
    port_->PreviewLineBytes = 1;
    port_->PreviewStride = 4;
    port_->PreviewMargin1 = 3;
    lstrcpyW(port_->PrinterName, u"Label Printer");
    lstrcpyW(port_->PreviewFolder, u"C:\\pv\\");
    std::filesystem::create_directories(host(u"C:\\pv"));
  }
  void TearDown() override {
    EndPreviewPages(port_.get());
    DestroyPortGuard(port_->Guard);
    if (session_) RtouCloseSession(static_cast<POU_SESSION_INFO>(session_));
    SessionTest::TearDown();
  }
  // Labels of `lines` lines each (one raster line given), each finished by the next label's start.
  void Labels(int count, DWORD lines) {
    const BYTE block[9] = {0x1B, '.', 0, 0, 0, 1, 8, 0, 0x80};
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(PreviewStartLabel(port_.get(), lines));
      ASSERT_TRUE(PreviewAddLines(port_.get(), block));
    }
  }

  PortRecordBox port_{kDriver};
  HANDLE session_ = nullptr;
};

TEST_F(MODEL_SUITE(PreviewViewer), TheFirstPageStartsTheViewerOnTheIni) {
  Labels(2, 1);
  ASSERT_EQ(port_->PageNumber, 1u);
  EXPECT_EQ(port_->DetailCode, 0u);
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0], Command(LMUI_CMD_START_VIEWER, {}, 4, u"C:\\pv\\Label Printer_Preview.ini"));
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\pv\\Label Printer_PreviewBmp_00001.bmp")));
}

TEST_F(MODEL_SUITE(PreviewViewer), AViewerThatDoesNotStartFailsThePreviewWith205) {
  SetAnswer(LMUI_RESULT{});  // the status monitor answers, but did not start the viewer
  ASSERT_TRUE(PreviewStartLabel(port_.get(), 1));
  const BYTE block[9] = {0x1B, '.', 0, 0, 0, 1, 8, 0, 0x80};
  ASSERT_TRUE(PreviewAddLines(port_.get(), block));
  EXPECT_FALSE(PreviewFinishPage(port_.get()));
  EXPECT_EQ(port_->DetailCode, kDetailViewerStart);
}

TEST_F(MODEL_SUITE(PreviewViewer), TheViewerHearsOfPagesAtThePaceOfTheirSize) {
  Labels(1, 1);
  Labels(230, 250);  // pages of 250 x 4 = 1000 bytes: every 113th page
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0][0], LMUI_CMD_START_VIEWER);
  EXPECT_EQ(commands[1], ViewerSendCommand(113, 0));
  EXPECT_EQ(commands[2], ViewerSendCommand(226, 0));
  // Pages of 120000 bytes are told each; page 231 still has the 250 lines of its label.
  Labels(3, 30000);
  commands = TakeCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], ViewerSendCommand(232, 0));
  EXPECT_EQ(commands[1], ViewerSendCommand(233, 0));
}

TEST_F(MODEL_SUITE(PreviewViewer), ThePageLimitIsToldOnceWithThePagesShown) {
  std::filesystem::copy_file(LANGMON_DLL, host(u"C:\\Windows\\System32\\lm.dll"));
  HMODULE texts = LoadLibraryW(u"C:\\Windows\\System32\\lm.dll");
  ASSERT_NE(texts, nullptr);
  SetLmModuleHandle(texts);
  port_->PageNumber = 997;  // the job has shown 997 pages
  Labels(5, 1);  // pages 998 and 999 (too small to be told), then the limit at 1000 and 1001
  EXPECT_TRUE(PreviewFinishPage(port_.get()));
  auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], ViewerSendCommand(999, 0));  // the pages there are
  Bytes notice = Command(LMUI_CMD_MESSAGE_BOX, {{1540, 0x10040}}, 4, kDriver);
  const std::u16string text = u"999ページを超えたページはプレビューできません。";
  std::memcpy(notice.data() + 516, text.data(), text.size() * 2);
  EXPECT_EQ(commands[1], notice);
  EXPECT_EQ(port_->PageNumber, 1002u);
  EXPECT_TRUE(std::filesystem::exists(host(u"C:\\pv\\Label Printer_PreviewBmp_00999.bmp")));
  EXPECT_TRUE(port_->PageLimitReached);
  EXPECT_FALSE(std::filesystem::exists(host(u"C:\\pv\\Label Printer_PreviewBmp_01000.bmp")));
  SetLmModuleHandle(nullptr);
  FreeLibrary(texts);
}

}  // namespace
}  // namespace lmtest
