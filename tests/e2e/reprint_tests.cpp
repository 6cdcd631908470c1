// A job the printer stops in after some of its labels, on the main road: the monitor reports the
// printer's error, asks the user in the status monitor whether to go on from the first unprinted label,
// and resends the rest from its job data file; the printer prints every label once, in order.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/ui_agent_control.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/lm_records.h"
#include "driver/common/private_devmode.h"
#include "main_road.h"

namespace e2e_test {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kPrintedCount = 14, kConfirmReprint = 15;
constexpr int kLabels = 4;
#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
constexpr DWORD kShowPrinting = 24;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
constexpr DWORD kShowPrinting = 5;
#endif
const std::u16string kCoverOpen = u"「オルベル」本体の上カバーが開いています。(17)\nカバーを閉じてください。";
const std::u16string kTapeEnd =
    u"テープが終了しました。またはテープが検出できません。テープカートリッジを正しくセットしてください。";

std::vector<DWORD> Params0(const std::vector<ServedCommand>& served, DWORD code) {
  std::vector<DWORD> values;
  for (const ServedCommand& c : served)
    if (c.code == code) values.push_back(code == kPrintedCount ? c.values[0] : c.params[0]);
  return values;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The printer stops on `Faults()` and keeps receiving meanwhile, as its receive buffer allows.
class MODEL_SUITE(Reprint) : public MainRoad {
 protected:
  virtual const char* Faults() const = 0;
  std::vector<std::string> PrinterArgs() const override {
    fs::path script = root() / "reprint.faults";
    std::ofstream(script) << Faults();
    return {"--faults", script.string(), "--receive-while-stopped", "1"};
  }

  // The private escape's job data asking for the result log at `path` (".txt" is added), in a label
  // application's DEVMODE.
  static void AskResultLog(Document& d, const std::u16string& path) {
    d.escape.assign(1588, 0);
    d.escape[0] = 0x02;
    for (size_t k = 0; k < path.size(); ++k) {
      d.escape[528 + 2 * k] = static_cast<uint8_t>(path[k] & 0xFF);
      d.escape[528 + 2 * k + 1] = static_cast<uint8_t>(path[k] >> 8);
    }
    d.edit = [](PRIVATE_DEVMODE& dm) {
      dm.appMarker = kAppMarker;
      dm.appFlags |= kAppFlagEscapeAllowed;
    };
  }

  // The reprint question answered with the dialog's button `button` (resume or Cancel).
  static void AnswerReprint(int button) {
    winplat::AgentRule rule;
    rule.kind = "dialog";
    rule.dialog = u"#1009";
    rule.steps = {u"click " + std::u16string(button == IDCANCEL ? u"2" : u"2014")};
    winplat::AddAgentRule(rule);
  }

  // Waits (bounded) until `text` was shown.
  bool WaitShown(const std::u16string& text) const {
    for (int i = 0; i < 3000; ++i) {
      std::vector<std::u16string> shown = MessagesShown();
      if (std::find(shown.begin(), shown.end(), text) != shown.end()) return true;
      Sleep(20);
    }
    return false;
  }

  testkit::DecodedStream PrintLabels(const Document& d) {
    testkit::DecodedStream spooled = testkit::DecodeStream(Print(d), kDecoderModel);
    EXPECT_TRUE(spooled.ok) << spooled.error;
    EXPECT_EQ(spooled.labels.size(), static_cast<size_t>(kLabels));
    return spooled;
  }
};

class MODEL_SUITE(ReprintCoverOpen) : public MODEL_SUITE(Reprint) {
  const char* Faults() const override { return "cover open after label 2\n"; }
};

class MODEL_SUITE(ReprintTapeEnd) : public MODEL_SUITE(Reprint) {
  const char* Faults() const override { return "tape end after label 2\n"; }
};

// The reprint question answered by a status monitor that can also ask for a feed.
class MODEL_SUITE(ReprintWithFeed) : public MODEL_SUITE(Reprint) {
 protected:
  const char* Faults() const override { return "cover open after label 2\n"; }
  std::string StatusMonitorProgram() const override { return ANSWERING_STATUS_MONITOR; }
  void SetUp() override {
    MODEL_SUITE(Reprint)::SetUp();
    fs::create_directories(host(u"C:\\e2e"));
    std::ofstream(host(u"C:\\e2e\\reprint.answers")) << kReprintFeedAndCut << "\n" << kReprintResume << "\n";
  }
  static constexpr DWORD kReprintResume = 1, kReprintFeedAndCut = 4;
};

// The cover opens after label 2 of 4: the monitor shows 4017 and asks to go on at label 3. The user
// resumes at once, whether the cover is closed yet or not: while it is open the monitor finds it so,
// shows 4017 and asks again. Once it is closed, labels 3 and 4 follow once, after the set-up packets, and
// the printed count rises on from 2 to the job's last label. Each resume starts a lower port job of its
// own and ends it.
TEST_F(MODEL_SUITE(ReprintCoverOpen), ResumingAfterTheCoverWasClosedPrintsTheRestOnce) {
  AnswerReprint(IDOK);
  Document d;
  d.pages = kLabels;
  testkit::DecodedStream spooled = PrintLabels(d);
  ASSERT_TRUE(WaitShown(kCoverOpen)) << "the cover's message was not shown";
  EXPECT_EQ(printer_.LabelCount(), 2);
  printer_.Command("close cover");
  JobEnd end = WaitJobEnd(last_job());
  ExpectPrintedAsSpooled(spooled, 1, Printable24mm(spooled));

  std::vector<ServedCommand> served = Served();
  std::vector<DWORD> asked = Params0(served, kConfirmReprint);
  ASSERT_FALSE(asked.empty());
  for (DWORD label : asked) EXPECT_EQ(label, 3u);
  std::vector<std::u16string> shown = MessagesShown();
  EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), kCoverOpen)), asked.size());
  // The printing dialog is shown again for the resend at label 3, and the count goes on from there.
  std::vector<DWORD> dialogs;
  for (const ServedCommand& c : served)
    if (c.code == kShowPrinting) dialogs.push_back(c.params[1]);
  EXPECT_EQ(dialogs, (std::vector<DWORD>{1, 3}));
  std::vector<DWORD> counts = Params0(served, kPrintedCount);
  ASSERT_FALSE(counts.empty());
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(counts);
  EXPECT_EQ(counts.back(), static_cast<DWORD>(kLabels));

  ReceivedStream r = Received();
  EXPECT_TRUE(r.walk_error.empty()) << r.walk_error;
  EXPECT_EQ(r.startDocs, 1 + static_cast<int>(asked.size()));
  EXPECT_EQ(r.endDocs, r.startDocs);
  const std::vector<std::string>& p = r.packets;
  // What reached the printer after the recovery's reset: the set-up packets, then labels 3 and 4 only.
  auto padding = std::find(p.begin(), p.end(), "padding");
  ASSERT_NE(padding, p.end()) << testing::PrintToString(p);
  std::vector<std::string> after(padding + 1, p.end());
  EXPECT_EQ(std::count(after.begin(), after.end(), "L"), 2) << testing::PrintToString(after);
  EXPECT_EQ(std::count(after.begin(), after.end(), "job end"), 1) << testing::PrintToString(after);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), p.front());  // the job's first set-up packet again
  ASSERT_TRUE(end.found);
  EXPECT_TRUE(end.status & JOB_STATUS_PRINTED) << std::hex << end.status;
  EXPECT_FALSE(end.status & (JOB_STATUS_DELETED | JOB_STATUS_ERROR)) << std::hex << end.status;
}

// The tape ends after label 2 of 4 and the user cancels at the reprint question: nothing more is
// printed and the result log says the job failed.
TEST_F(MODEL_SUITE(ReprintTapeEnd), CancellingTheQuestionPrintsNothingMore) {
  AnswerReprint(IDCANCEL);
  Document d;
  d.pages = kLabels;
  AskResultLog(d, u"C:\\Users\\User\\result");
  PrintLabels(d);
  WaitJobEnd(last_job());
  EXPECT_TRUE(WaitShown(kTapeEnd));
  EXPECT_EQ(Params0(Served(), kConfirmReprint), std::vector<DWORD>{3});
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 2);
  std::vector<uint8_t> expected{0xFF, 0xFE};
  for (char16_t c : std::u16string(u"1\tfail\r\n")) {
    expected.push_back(static_cast<uint8_t>(c & 0xFF));
    expected.push_back(static_cast<uint8_t>(c >> 8));
  }
  fs::path result = host(u"C:\\Users\\User\\result.txt");
  for (int i = 0; i < 3000 && ReadBytes(result) != expected; ++i) Sleep(20);  // written as the port job ends
  EXPECT_EQ(ReadBytes(result), expected);
}

// The user asks for a feed and cut at the reprint question, then resumes: the printer feeds and cuts
// blank tape inside the same job (the job keeps its status monitor, job files, copies and port), the
// question is put again at label 3, labels 3 and 4 follow once, then the second copy.
TEST_F(MODEL_SUITE(ReprintWithFeed), AFeedAndCutBetweenTheQuestionsKeepsTheJob) {
  Document d;
  d.pages = kLabels;
  d.copies = 2;
  testkit::DecodedStream spooled = PrintLabels(d);
  bool reported = false;
  for (int i = 0; i < 3000 && !reported; ++i) {
    std::vector<DWORD> codes = ServedCodes();
    reported = std::find(codes.begin(), codes.end(), DWORD{LMUI_CMD_MESSAGE_BOX}) != codes.end();
    if (!reported) Sleep(20);
  }
  ASSERT_TRUE(reported) << "the cover's message was not shown";
  printer_.Command("close cover");
  Sleep(1000);  // the printer takes its commands every 20 ms
  std::ofstream(host(u"C:\\e2e\\reprint.go")) << "go\n";
  JobEnd end = WaitJobEnd(last_job());
  ASSERT_TRUE(printer_.WaitForLabels(2 * kLabels + 1)) << printer_.LabelLog();
  ExpectPrintedAsSpooledWithFeeds(spooled, 2, Printable24mm(spooled));
  const std::string log = printer_.LabelLog();
  EXPECT_NE(log.find("{\"png\": \"\", \"width\": 0, \"lines\": 0, \"cut\": true"), std::string::npos) << log;

  std::vector<ServedCommand> served = Served();
  EXPECT_EQ(Params0(served, kConfirmReprint), (std::vector<DWORD>{3, 3}));
  std::vector<std::pair<DWORD, DWORD>> feeds;  // (cut, close) of each feed dialog command
  for (const ServedCommand& c : served)
    if (c.code == LMUI_CMD_SHOW_FEED) feeds.emplace_back(c.params[0], c.params[1]);
  EXPECT_EQ(feeds, (std::vector<std::pair<DWORD, DWORD>>{{1, 0}, {1, 1}}));
  std::vector<DWORD> counts = Params0(served, kPrintedCount);
  ASSERT_FALSE(counts.empty());
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(counts);
  EXPECT_EQ(counts.back(), static_cast<DWORD>(2 * kLabels));
  ASSERT_TRUE(end.found);
  EXPECT_TRUE(end.status & JOB_STATUS_PRINTED) << std::hex << end.status;
  EXPECT_FALSE(end.status & (JOB_STATUS_DELETED | JOB_STATUS_ERROR)) << std::hex << end.status;
}

}  // namespace
}  // namespace e2e_test
