// Label jobs on the main road, each row of the scenario table on a machine of its own: the document
// through the graphics driver, the spooler service program, the language monitor and the USB port
// monitor to the simulated printer, with the option service's manager starting the real status monitor.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/control.h>
#include <winplat/ui_agent_control.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_road.h"
#include "testkit/drawn_labels.h"

namespace e2e_test {
namespace {

// Status-monitor command codes.
constexpr DWORD kPing = 8, kGetUser = 4, kEnableStop = 6, kPrintedCount = 14, kClose = 255;
#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
constexpr DWORD kShowPrinting = 24;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
constexpr DWORD kShowPrinting = 5;
#endif

// Whether `wanted` occurs in `codes` in this order (others between them).
template <class T>
bool InOrder(const std::vector<T>& codes, const std::vector<T>& wanted) {
  size_t at = 0;
  for (const T& c : codes)
    if (at < wanted.size() && c == wanted[at]) ++at;
  return at == wanted.size();
}

std::vector<DWORD> ValuesOf(const std::vector<ServedCommand>& served, DWORD code) {
  std::vector<DWORD> values;
  for (const ServedCommand& c : served)
    if (c.code == code) values.push_back(c.values[0]);
  return values;
}

size_t Count(const std::vector<std::string>& packets, const std::string& what) {
  return static_cast<size_t>(std::count(packets.begin(), packets.end(), what));
}

size_t Count(const std::vector<DWORD>& codes, DWORD code) {
  return static_cast<size_t>(std::count(codes.begin(), codes.end(), code));
}


class MODEL_SUITE(MainRoad) : public MainRoad {
 protected:
  // Files left in the temporary folders of the spooler's account and of the printing user.
  std::vector<std::filesystem::path> TempFiles() const {
    std::vector<std::filesystem::path> left;
    for (const char16_t* folder : {u"C:\\Windows\\Temp", u"C:\\Users\\User\\AppData\\Local\\Temp"}) {
      std::error_code ec;
      for (const auto& e : std::filesystem::recursive_directory_iterator(host(folder), ec))
        if (e.is_regular_file()) left.push_back(e.path());
    }
    return left;
  }
};

// What every job that prints whole shows: the lower port job opened and ended once, the printer's
// writes within 4096 bytes and its bytes whole packets, and the job printed, not cancelled.
void ExpectPrintedJob(MainRoad* road, const ReceivedStream& received, const JobEnd& end) {
  EXPECT_EQ(received.startDocs, 1);
  EXPECT_EQ(received.endDocs, 1);
  EXPECT_TRUE(received.walk_error.empty()) << received.walk_error;
  for (uint32_t size : received.writes) EXPECT_LE(size, 4096u);
  ASSERT_TRUE(end.found);
  EXPECT_TRUE(end.status & JOB_STATUS_PRINTED) << std::hex << end.status;
  EXPECT_FALSE(end.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_ERROR)) << std::hex << end.status;
  (void)road;
}

// One job of two labels: the printer gets the settings, each label and the job's end, never the job
// header or the driver's "d" packet; the status monitor is pinged, asked for the user, shows the
// printing dialog with the count rising to the last label and Stop enabled, then disabled, then closes.
TEST_F(MODEL_SUITE(MainRoad), PlainJobPrintsItsLabelsOnce) {
  std::vector<uint8_t> job = Print({});
  ASSERT_FALSE(job.empty());
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 2u);
  JobEnd end = WaitJobEnd(last_job());
  ExpectPrintedAsSpooled(spooled, 1, Printable24mm(spooled));
  ReceivedStream received = Received();
  ExpectPrintedJob(this, received, end);
  const std::vector<std::string>& p = received.packets;
  EXPECT_EQ(Count(p, "job header"), 0u);
  EXPECT_EQ(Count(p, "d"), 0u);
  EXPECT_EQ(Count(p, "L"), 2u);
  EXPECT_EQ(Count(p, "FF"), 2u);
  EXPECT_EQ(Count(p, "job end"), 1u);
  EXPECT_TRUE(InOrder<std::string>(p, {"C", "L", "raster", "FF", "L", "raster", "FF", "job end"}))
      << testing::PrintToString(p);

  std::vector<ServedCommand> served = Served();
  std::vector<DWORD> codes = ServedCodes();
  EXPECT_TRUE(InOrder<DWORD>(codes, {kPing, kGetUser, kShowPrinting, kEnableStop, kPrintedCount, kClose}))
      << testing::PrintToString(codes);
  std::vector<DWORD> counts = ValuesOf(served, kPrintedCount), stops = ValuesOf(served, kEnableStop);
  ASSERT_FALSE(counts.empty());
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(counts);
  EXPECT_EQ(counts.back(), 2u);
  ASSERT_FALSE(stops.empty());
  EXPECT_EQ(stops.front(), 1u);
  EXPECT_EQ(stops.back(), 0u);
  EXPECT_EQ(codes.back(), kClose);
  EXPECT_EQ(TempFiles(), std::vector<std::filesystem::path>{});
}

// However the spooler cuts the job into writes (down to single bytes, or across the printer's 4096-byte
// pieces), the printer takes the same bytes. A short label on 6 mm tape: each write is also a few
// exchanges with the status monitor.
TEST_F(MODEL_SUITE(MainRoad), EveryChunkingPlanGivesThePrinterTheSameBytes) {
  const char* plans[] = {"", "1", "7", "4096", "4097", "random:20261227"};
  printer_.Command("load 6 mm tape");
  std::vector<uint8_t> first;
  for (int k = 0; k < static_cast<int>(std::size(plans)); ++k) {
    winplat::SetMachineSetting("spooler", "WritePlan", plans[k]);
    Document label;
    label.pages = 1;
    label.paperCode = 259;
    label.lengthMm = 10;
    ASSERT_FALSE(Print(label).empty()) << plans[k];
    JobEnd end = WaitJobEnd(last_job());
    ASSERT_TRUE(printer_.WaitForLabels(k + 1)) << plans[k];
    ReceivedStream r = ReceivedDocument(k);
    ExpectPrintedJob(this, r, end);
    ASSERT_FALSE(r.bytes.empty()) << plans[k];
    if (k == 0) first = r.bytes;
    else EXPECT_TRUE(r.bytes == first) << plans[k] << ": " << r.bytes.size() << " bytes, not " << first.size();
  }
}

// Three copies: the monitor sends copies 2 and 3 again from its job data file, each after the printer
// went idle, and the printer prints the two labels three times in order.
TEST_F(MODEL_SUITE(MainRoad), ThreeCopiesPrintTheLabelsThreeTimes) {
  Document three;
  three.copies = 3;
  std::vector<uint8_t> job = Print(three);
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 2u);
  JobEnd end = WaitJobEnd(last_job());
  ExpectPrintedAsSpooled(spooled, 3, Printable24mm(spooled));
  ReceivedStream received = Received();
  ExpectPrintedJob(this, received, end);
  EXPECT_EQ(Count(received.packets, "L"), 6u);
  EXPECT_EQ(Count(received.packets, "job end"), 3u);
}

// The loaded tape (12 mm) is not the label's (24 mm): the status monitor asks, and the scripted user's
// answer decides. Print: the labels come out cut to the 12 mm tape's printable width. Cancel: nothing
// is printed.
TEST_F(MODEL_SUITE(MainRoad), ATapeMismatchIsAskedAndAnsweredPrintOrCancel) {
#if defined(ORBELL_MODEL_A)
  const char16_t* question = u"#1011";
  constexpr DWORD kTapeQuestion = 23;
#else
  const char16_t* question = u"#1001";
  constexpr DWORD kTapeQuestion = 2;
#endif
  printer_.Command("load 12 mm tape");
  for (int answer : {IDOK, IDCANCEL}) {
    winplat::ClearAgentRules();
    winplat::AgentRule rule;
    rule.kind = "dialog";
    rule.dialog = question;
    rule.answer = answer;
    winplat::AddAgentRule(rule);
    int before = printer_.LabelCount();
    size_t asked = Count(ServedCodes(), kTapeQuestion);
    Document mismatch;
    mismatch.tapeQuestion = true;
    std::vector<uint8_t> job = Print(mismatch);
    testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
    ASSERT_TRUE(spooled.ok) << spooled.error;
    JobEnd end = WaitJobEnd(last_job());
    EXPECT_EQ(Count(ServedCodes(), kTapeQuestion), asked + 1) << answer;
    if (answer == IDOK) {
      ExpectPrintedAsSpooled(spooled, 1, Printable12mm(spooled));
    } else {
      Sleep(500);
      EXPECT_EQ(printer_.LabelCount(), before);
      (void)end;
    }
  }
}

// Jobs the printer cannot take: the job ends with the message in the status monitor and nothing printed.
TEST_F(MODEL_SUITE(MainRoad), AJobThePrinterCannotTakeEndsWithItsMessage) {
  printer_.Command("cleaning tape");
  ASSERT_FALSE(Print({}).empty());
  WaitJobEnd(last_job());
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 0);
  std::vector<std::u16string> shown = MessagesShown();
  const std::u16string cleaning = u"ヘッド・クリーニングテープがセットされています。印刷を中止しました。\nクリーニングをする場合はテープ送りを行ってください。";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), cleaning), 1) << shown.size();
}

// The lower port job cannot be opened: the job prints nothing and ends with the port's message.
TEST_F(MODEL_SUITE(MainRoad), ALowerStartThatFailsEndsWithThePortsMessage) {
  winplat::SetMachineSetting("faults", "usbmon!StartDocPort", "31,0,1");
  ASSERT_FALSE(Print({}).empty());
  WaitJobEnd(last_job());
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 0);
  EXPECT_EQ(Received().startDocs, 0);
  std::vector<std::u16string> shown = MessagesShown();
  ASSERT_EQ(shown.size(), 1u);
#if defined(ORBELL_MODEL_A)
  EXPECT_EQ(shown[0], u"「オルベル」本体の電源が入っていないか、\nまたはケーブルが接続されていません。(52)\n印刷を中止しました。");
#else
  EXPECT_NE(shown[0].find(u"印刷を中止しました。"), std::u16string::npos);
#endif
}

// The private escape's job data asking for the result log at `path` (".txt" is added).
std::vector<uint8_t> ResultLogEscape(const std::u16string& path) {
  std::vector<uint8_t> data(1588, 0);
  data[0] = 0x02;  // the result-log block follows
  for (size_t k = 0; k < path.size(); ++k) {
    data[528 + 2 * k] = static_cast<uint8_t>(path[k] & 0xFF);
    data[528 + 2 * k + 1] = static_cast<uint8_t>(path[k] >> 8);
  }
  return data;
}

std::vector<uint8_t> Utf16File(const std::u16string& text) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

#if defined(ORBELL_MODEL_A)
const std::vector<uint8_t>* SettingPacket(const ReceivedStream& r, uint8_t command) {
  for (const std::vector<uint8_t>& p : r.setting_packets)
    if (p.size() > 3 && p[3] == command) return &p;
  return nullptr;
}
#endif

// The job is deleted in the spooler once its first label is out: the printer prints no more of it
// than it had, and the result log says the job did not print.
TEST_F(MODEL_SUITE(MainRoad), AJobDeletedWhilePrintingPrintsNothingMore) {
  Document many;
  many.pages = 16;
  many.escape = ResultLogEscape(u"C:\\Users\\User\\result");
  many.edit = [](PRIVATE_DEVMODE& dm) {  // a label application's DEVMODE, which may send job data
    dm.appMarker = kAppMarker;
    dm.appFlags |= kAppFlagEscapeAllowed;
  };
  ASSERT_FALSE(Print(many).empty());
  ASSERT_TRUE(printer_.WaitForLabels(1)) << printer_.LabelLog();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer, &admin));
  EXPECT_TRUE(SetJobW(printer, last_job(), 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  ClosePrinter(printer);
  WaitJobEnd(last_job());
  Sleep(1000);
  int printed = printer_.LabelCount();
  Sleep(1000);
  EXPECT_EQ(printer_.LabelCount(), printed);
  EXPECT_LT(printed, 16);
  EXPECT_EQ(ReadBytes(host(u"C:\\Users\\User\\result.txt")), Utf16File(u"1\tfail\r\n"));
}

#if defined(ORBELL_MODEL_A)
// A 36 mm cartridge of pre-cut labels (on a kind-16 base: a plain kind with the pre-cut bit is no
// usable tape): the job's cut after each label with half cuts becomes the labels' own cut, and the
// printer takes the rewritten packet.
TEST_F(MODEL_SUITE(MainRoad), APreCutCartridgeGetsTheCutPacketRewritten) {
  printer_.Command("pre-cut 36 mm tape");
  printer_.Command("kind 16 tape");
  std::vector<uint8_t> job = Print({});
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_FALSE(spooled.settings.empty());
  EXPECT_EQ(spooled.settings[0].command, 'C');
  EXPECT_EQ(spooled.settings[0].params, (std::vector<uint8_t>{2, 2, 1, 1}));  // cut each label, half cuts
  JobEnd end = WaitJobEnd(last_job());
  ASSERT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();
  ReceivedStream received = Received();
  ExpectPrintedJob(this, received, end);
  const std::vector<uint8_t>* cut = SettingPacket(received, 'C');
  ASSERT_NE(cut, nullptr) << testing::PrintToString(received.packets);
  EXPECT_EQ(*cut, (std::vector<uint8_t>{0x1B, 0x7B, 0x07, 0x43, 0x03, 0x01, 0x01, 0x01, 0x49, 0x7D}));
}

// The label winder is attached and stops after the job's last label, until the user has taken the
// labels: the status monitor asks, and the printer is cleared once the question was answered.
class MainRoadWinderModelA : public MainRoadModelA {
 protected:
  std::vector<std::string> PrinterArgs() const override {
    std::filesystem::path script = root() / "winder.faults";
    std::ofstream(script) << "label winder attached\nwinder stopped after label 2\n";
    return {"--faults", script.string()};
  }
};

// The printer takes the winder's "Y" and "Z" settings in their winder form and prints the labels.
TEST_F(MainRoadWinderModelA, AnAttachedWinderGetsTheWinderPacketsRewritten) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.answer = IDOK;
  winplat::AddAgentRule(rule);
  ASSERT_FALSE(Print({}).empty());
  ASSERT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();
  // The printer is cleared once the status monitor has put the winder question (command 27).
  bool asked = false;
  for (int i = 0; i < 3000 && !asked; ++i) {
    std::vector<DWORD> codes = ServedCodes();
    asked = std::find(codes.begin(), codes.end(), DWORD(27)) != codes.end();
    if (!asked) Sleep(20);
  }
  EXPECT_TRUE(asked) << "the winder question was not asked";
  printer_.Command("clear");
  JobEnd end = WaitJobEnd(last_job());
  ReceivedStream received = Received();
  ExpectPrintedJob(this, received, end);
  const std::vector<uint8_t>* y = SettingPacket(received, 'Y');
  const std::vector<uint8_t>* z = SettingPacket(received, 'Z');
  ASSERT_NE(y, nullptr) << testing::PrintToString(received.packets);
  ASSERT_NE(z, nullptr) << testing::PrintToString(received.packets);
  EXPECT_EQ(*y, (std::vector<uint8_t>{0x1B, 0x7B, 0x04, 0x59, 0x00, 0x59, 0x7D}));
  EXPECT_EQ(*z, (std::vector<uint8_t>{0x1B, 0x7B, 0x04, 0x5A, 0x01, 0x5B, 0x7D}));
}

// The printer reports a low temperature: the status monitor asks once whether to go on, and Cancel
// ends the job with nothing printed.
TEST_F(MODEL_SUITE(MainRoad), LowTemperatureIsAskedOnceAndCancelStops) {
  const std::u16string question = u"周囲温度が低いため印字カスレが発生する可能性があります。\n印刷を続けますか？";
  winplat::AgentRule rule;
  rule.kind = "messagebox";
  rule.text = question;
  rule.answer = IDCANCEL;
  winplat::AddAgentRule(rule);
  printer_.Command("low temperature");
  ASSERT_FALSE(Print({}).empty());
  WaitJobEnd(last_job());
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 0);
  std::vector<std::u16string> shown = MessagesShown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), question), 1) << shown.size();
}
#endif

// No option service runs, so no manager answers for the user's session; the restart tool cannot repair
// it: without the service's stop event its first step fails, and it exits with 14000 + 1. The job
// prints nothing and ends with message 1309 carrying that code.
class MODEL_SUITE(MainRoadWithoutManager) : public MODEL_SUITE(MainRoad) {
 protected:
  bool WithOptionService() const override { return false; }
};

TEST_F(MODEL_SUITE(MainRoadWithoutManager), ARestartToolThatFailsEndsTheJobWithItsCode) {
  ASSERT_FALSE(Print({}).empty());
  WaitJobEnd(last_job());
  Sleep(500);
  EXPECT_EQ(printer_.LabelCount(), 0);
  std::vector<std::u16string> shown = MessagesShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], u"印刷に失敗しました(14001)。\n再度印刷を実行してください。\nログインし直すことで、復帰できる場合があります。");
}

// Two pages an application draws straight into the band bitmap with the printer's own settings (which
// ask for the tape, answered by the scripted user): the spooled labels carry the drawn dots, and the
// printer prints them cut to the loaded tape's printable width. Closing the port at the service's stop
// empties the session name the monitor publishes for its printer.
TEST_F(MODEL_SUITE(MainRoad), TwoDrawnLabelsArePrintedAsDrawn) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.answer = IDOK;
  winplat::AddAgentRule(rule);
  testkit::DrawnJob job = testkit::print_drawn_labels(PrinterName());
  ASSERT_FALSE(job.bytes.empty());
  testkit::DecodedStream spooled = testkit::DecodeStream(job.bytes, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 2u);
  bool portrait = spooled.header.orientation != DMORIENT_LANDSCAPE;
  int lines = portrait ? job.height : job.width;
  for (int page = 0; page < 2; ++page) {
    const testkit::DecodedLabel& label = spooled.labels[page];
    ASSERT_GE(label.lines.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i)
      for (int k = 0; k < label.lines[i].dots; ++k)
        ASSERT_EQ(label.lines[i].Dot(k), testkit::drawn_label_dot(portrait, job.width, job.height, i, k, page))
            << "page " << page << " line " << i << " dot " << k;
  }
  ExpectPrintedAsSpooled(spooled, 1, Printable24mm(spooled));
  ASSERT_TRUE(spooler_.stop());
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer, nullptr));
  BYTE value[8] = {1, 1};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SessionName"), &type, value, sizeof value, &needed),
            DWORD{ERROR_SUCCESS});
  EXPECT_EQ(type, DWORD{REG_SZ});
  EXPECT_EQ(needed, 2u);
  ClosePrinter(printer);
}

}  // namespace
}  // namespace e2e_test
