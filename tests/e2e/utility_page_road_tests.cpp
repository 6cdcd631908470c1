// The utility page of the document sheet on the main road, worked by the scripted user: the sheet opened
// by DocumentPropertiesW from the printer's UI library, its feed buttons reaching the printer through
// the real utility API and language monitor (with the DEVMODE's cut choice carried in the request), the
// check that refuses a request and asks the printer nothing, and the restart tool.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/control.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>
#include <winplat/ui_robot_control.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "driver/common/devmode.h"
#include "driver/common/tests/model_suite.h"
#include "testkit/scripted_sheet.h"
#include "testkit/ui_agent.h"
#include "ui_device_road.h"

namespace e2e_test {
namespace {

constexpr int kUtilityPage = 3;
constexpr int kFeedAndCut = 242, kFeed = 245, kRestart = 247;
constexpr char16_t kRestartToolTitle[] = u"Option UI Restart Tool";
// Cut option 2 is "no cut": the monitor refuses a feed and cut that carries it with this message.
constexpr char16_t kNoCutChosen[] = u"テープカット：しない\nが選択されています。\n送りカットを中止しました。";

// The feed command: ESC { 04 '+' n sum '}' with n = 1 for feed and cut.
Bytes FeedPacket(bool cut) { return {0x1B, 0x7B, 0x04, 0x2B, BYTE(cut), BYTE(0x2B + cut), 0x7D}; }

class MODEL_SUITE(UtilityPageRoad) : public UiDeviceRoad {
 protected:
  // The printer's stored DEVMODE with the cut choice that the options page leaves in it (the caller's
  // DEVMODE does not carry it into the sheet).
  static void StoreCutChoice(INT32 cutValue) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
    auto dm = std::make_unique<DEVMODE_BUFFER>();
    EXPECT_TRUE(ReadAndMergeDevMode(dm.get(), nullptr, h, PrinterName()));
    dm->dm.cutValue = cutValue;
    EditPrinterInfo(h, [&](PRINTER_INFO_2W& info) { info.pDevMode = &dm->dm.dmPublic; });
    // The stored DEVMODE counts only beside its private value.
    EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Private DevMode"), REG_BINARY, dm->privateValue,
                              sizeof dm->privateValue),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }

  // The document sheet over the printer's DEVMODE with the cut choice stored, on a worker as an
  // application's thread; the utility page shown.
  testkit::Sheet OpenUtilityPage(INT32 cutValue, DWORD extraMode = 0) {
    StoreCutChoice(cutValue);
    testkit::Sheet sheet = OpenDocumentSheet(kUtilityPage, extraMode);
    EXPECT_EQ(in_->dm.cutValue, cutValue);
    return sheet;
  }
  void Close(testkit::Sheet& sheet) { CloseSheet(sheet); }

  size_t PacketCount() const { return Received().setting_packets.size(); }
  // The printer's command packets since `from` of them, waited for (bounded) until `count` arrived.
  std::vector<Bytes> PacketsSince(size_t from, size_t count) const {
    std::vector<std::vector<uint8_t>> all;
    for (DWORD waited = 0; waited < kRoadWaitMs; waited += 50) {
      all = Received().setting_packets;
      if (all.size() >= from + count) break;
      Sleep(50);
    }
    std::vector<Bytes> out;
    for (size_t i = from; i < all.size(); ++i) out.emplace_back(all[i].begin(), all[i].end());
    return out;
  }
  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
};

TEST_F(MODEL_SUITE(UtilityPageRoad), FeedButtonsReachThePrinterWithTheDevModesCutChoice) {
  struct Case {
    const char* what;
    INT32 cutValue;
    int button;
    std::vector<Bytes> packets;
    std::u16string message;
  } const cases[] = {
      {"feed and cut", 0, kFeedAndCut, {FeedPacket(true)}, {}},
      {"feed only, the printer cutting", 1, kFeed, {FeedPacket(false)}, {}},
      {"feed and cut with no cut chosen", 2, kFeedAndCut, {}, kNoCutChosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Utility(utility_).Settle(PrinterName());
    testkit::Sheet sheet = OpenUtilityPage(c.cutValue);
    ASSERT_TRUE(sheet);
    size_t before = PacketCount(), shown = MessagesShown().size();
    EXPECT_TRUE(sheet.Page().Click(c.button));
    EXPECT_EQ(PacketsSince(before, c.packets.size()), c.packets);
    std::vector<std::u16string> messages;
    for (DWORD waited = 0; waited < kRoadWaitMs; waited += 50) {
      messages = MessagesShown();
      messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(shown));
      if (!messages.empty() || c.message.empty()) break;
      Sleep(50);
    }
    EXPECT_EQ(messages, c.message.empty() ? std::vector<std::u16string>{} : std::vector{c.message});
    Close(sheet);
    ExpectNoSession();
  }
}

TEST_F(MODEL_SUITE(UtilityPageRoad), ARefusedRequestShowsItsReasonAndAsksThePrinterNothing) {
  struct Case {
    const char* what;
    std::function<void()> before, shown, after;  // before the sheet opens, once the page shows, at the end
    int button;
    std::u16string text;
    DWORD icon;
  } const cases[] = {
      {"a port that is neither USB nor the maker's", [&] { MovePrinterTo(u"FILE:"); }, [] {},
       [&] { MovePrinterTo(u"USB001"); }, kFeedAndCut,
       u"接続先ポートが「FILE:」に設定されています。\n専用ポートに設定してから処理を行ってください。", MB_ICONERROR},
      {"a job in the queue", [&] { HoldAJob(); }, [] {}, [&] { EmptyQueue(); }, kFeed,
       u"「オルベル」本体が印刷中です。\n処理は中断されます。", MB_ICONINFORMATION},
      {"no printer information", [] {}, [] { winplat::FailNext("GetPrinterW", ERROR_ACCESS_DENIED); }, [] {},
       kFeedAndCut, u"「オルベル」本体との通信中にエラーが発生しました。", MB_ICONINFORMATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    testkit::Sheet sheet = OpenUtilityPage(0);
    ASSERT_TRUE(sheet);
    c.shown();
    size_t before = Received().bytes.size();
    EXPECT_TRUE(sheet.Page().Click(c.button));
    EXPECT_TRUE(testkit::AnswerMessageBox(c.text, IDOK));
    std::optional<winplat::UiLogEntry> box = testkit::UiLogEntryFor(c.text);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, PrinterName());
    EXPECT_EQ(box->style, MB_SETFOREGROUND | c.icon);
    Close(sheet);
    EXPECT_EQ(Received().bytes.size(), before) << "the printer was asked";
    ExpectNoSession();
    c.after();
  }
}

TEST_F(MODEL_SUITE(UtilityPageRoad), WithoutTheLibraryOrItsExportAFeedDoesNothingAndSaysNothing) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } const cases[] = {
      {"no library", [&] { fs::remove(host(utility_)); }},
      {"a library without the export",
       [&] { fs::copy_file(UI_DLL, host(utility_), fs::copy_options::overwrite_existing); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    testkit::Sheet sheet = OpenUtilityPage(0);
    ASSERT_TRUE(sheet);
    size_t taken = Received().bytes.size(), shown = MessagesShown().size();
    EXPECT_TRUE(sheet.Page().Click(kFeedAndCut));
    EXPECT_TRUE(sheet.Page().Click(kFeed));
    Close(sheet);
    EXPECT_EQ(Received().bytes.size(), taken);
    EXPECT_EQ(MessagesShown().size(), shown);
    ExpectNoSession();
  }
}

TEST_F(MODEL_SUITE(UtilityPageRoad), TheRestartToolStartsOnceAndIsRaisedAfter) {
  ASSERT_EQ(FindWindowW(nullptr, kRestartToolTitle), nullptr);
  testkit::Sheet sheet = OpenUtilityPage(0);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet.Page().Click(kRestart));
  HWND tool = nullptr;
  for (DWORD waited = 0; waited < kRoadWaitMs && !tool; waited += 50) {
    tool = FindWindowW(nullptr, kRestartToolTitle);
    if (!tool) Sleep(50);
  }
  ASSERT_NE(tool, nullptr) << "the tool did not start";
  DWORD pid = 0;
  GetWindowThreadProcessId(tool, &pid);
  EXPECT_NE(pid, GetCurrentProcessId());
  // The tool of the system folder, in its dialog mode (no command line).
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_NE(process, nullptr) << GetLastError();
  WCHAR image[MAX_PATH] = {}, system[MAX_PATH] = {};
  DWORD chars = MAX_PATH;
  EXPECT_TRUE(QueryFullProcessImageNameW(process, 0, image, &chars)) << GetLastError();
  CloseHandle(process);
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  EXPECT_EQ(CompareStringOrdinal(image, -1, (std::u16string(system) + u"\\ZPSOuRestart64A.exe").c_str(), -1, TRUE),
            CSTR_EQUAL)
      << std::string(image, image + chars);
  EXPECT_TRUE(sheet.Page().Click(kRestart));
  Sleep(500);
  EXPECT_EQ(FindWindowW(nullptr, kRestartToolTitle), tool);
  EXPECT_EQ(FindWindowExW(nullptr, tool, nullptr, kRestartToolTitle), nullptr) << "a second tool started";
  EXPECT_EQ(winplat::UserClickItem(tool, IDCANCEL, kRoadWaitMs), "");
  Close(sheet);
}

TEST_F(MODEL_SUITE(UtilityPageRoad), F1AndTheContextMenuOfferTheHelp) {
  testkit::Sheet sheet = OpenUtilityPage(0);
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  // F1 goes to the control with the focus: the feed button after a feed.
  EXPECT_TRUE(page.Click(kFeed));
  // Every control of the page is listed; the page's background is not.
  ExpectHelpOffered(page, {kFeedAndCut, 243, kRestart});
  Close(sheet);
}

TEST_F(MODEL_SUITE(UtilityPageRoad), WithoutPermissionEveryControlIsDisabled) {
  testkit::Sheet sheet = OpenUtilityPage(0, DM_NOPERMISSION);
  ASSERT_TRUE(sheet);
  testkit::Dialog page = sheet.Page();
  for (int id : {241, kFeedAndCut, 243, 244, kFeed, 246, kRestart}) EXPECT_FALSE(page.Enabled(id)) << id;
  Close(sheet);
}

}  // namespace
}  // namespace e2e_test
