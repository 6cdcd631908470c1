// The utility library ZPSOUUTL64A.dll in this process against the real language monitor: the spooler
// service program has the monitor open the simulated printer's USB001 port, with the option service
// relaying the library's sessions to the port's request server. What the library hands back is the
// printer's own status block; what it asks for reaches the printer as its command packets.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/control.h>
#include <winplat/spool_control.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "main_road.h"
#include "optionui/utility/utility_api.h"
#include "testkit/spool.h"

namespace e2e_test {
namespace {

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr bool kModelA = true;
constexpr size_t kBlockSize = 78;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr bool kModelA = false;
constexpr size_t kBlockSize = 24;
#endif

using Bytes = std::vector<BYTE>;

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }  // ASCII names

constexpr DWORD kWaitMs = 20000;  // bound of the waits for the printer to take a control line

// The status block of the idle printer with its 24 mm tape: width code 5 at byte 3, the tape type read
// (byte 23 = 1), and model A's free receive space of 65536 bytes big-endian at 25..28.
Bytes IdleBlock() {
  Bytes b(kBlockSize, 0);
  b[3] = 5;
  b[23] = 1;
  if (kModelA) b[26] = 0x01;
  return b;
}

Bytes Prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// The feed command: ESC { 04 '+' n sum '}' with n = 1 for feed and cut.
Bytes FeedPacket(bool cut) { return {0x1B, 0x7B, 0x04, 0x2B, BYTE(cut), BYTE(0x2B + cut), 0x7D}; }

// A DEVMODE with its private part: the cut options at private offsets 152 and 156.
Bytes Devmode(DWORD flags, DWORD cut, WORD size = sizeof(DEVMODEW), WORD extra = 160) {
  Bytes dm(sizeof(DEVMODEW) + 160, 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
  pub->dmSize = size;
  pub->dmDriverExtra = extra;
  std::memcpy(dm.data() + sizeof(DEVMODEW) + 152, &flags, 4);
  std::memcpy(dm.data() + sizeof(DEVMODEW) + 156, &cut, 4);
  return dm;
}

class MODEL_SUITE(UtilityMonitor) : public MainRoad {
 protected:
  bool OptionServiceAsService() const override { return true; }

  // The printer's setting packets taken since `from` of them.
  std::vector<Bytes> PacketsSince(size_t from) const {
    std::vector<std::vector<uint8_t>> all = Received().setting_packets;
    std::vector<Bytes> out;
    for (size_t i = from; i < all.size(); ++i) out.emplace_back(all[i].begin(), all[i].end());
    return out;
  }
  size_t PacketCount() const { return Received().setting_packets.size(); }

  // Raises a printer condition and waits (bounded) until the status block shows byte `at` = `value`.
  void Raise(const std::string& line, size_t at, BYTE value) {
    printer_.Command(line);
    Bytes block(kBlockSize);
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
      if (GetTapeWidth2W(PrinterName(), block.data(), DWORD(block.size())) == 1 && block[at] == value) return;
      Sleep(50);
    }
    ADD_FAILURE() << "the printer did not take \"" << line << "\"";
  }

  // The first status read after a feed's exclusive session shows phase 5, in which the printer takes no
  // new session: one read brings it back to the idle printer a row starts from.
  void Settle() {
    BYTE status[8];
    EXPECT_EQ(GetKXStatusW(PrinterName(), status), 1);
  }

  void SetServerName(const std::u16string& name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &all));
    std::u16string text = name;
    EXPECT_EQ(SetPrinterDataExW(h, u"DsSpooler", u"serverName", REG_SZ, reinterpret_cast<LPBYTE>(text.data()),
                                DWORD((text.size() + 1) * sizeof(char16_t))),
              DWORD{ERROR_SUCCESS});
    ClosePrinter(h);
  }

  std::u16string SessionName() const {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, nullptr)) return u"<no printer>";
    char16_t text[300] = {};
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataW(h, const_cast<LPWSTR>(u"SessionName"), &type, reinterpret_cast<LPBYTE>(text),
                               sizeof text - 2, &needed);
    ClosePrinter(h);
    return rc == ERROR_SUCCESS ? std::u16string(text) : u"<missing>";
  }

  // Waits (bounded) until the port's request server answers, as a first call of an application would.
  void WaitForServer() {
    DWORD value = 0;
    for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
      if (CheckConnectW(PrinterName(), &value) == 1) return;
      Sleep(100);
    }
    FAIL() << "the port's request server did not answer";
  }
};

// One export call against the idle printer: what it returns, what it writes out, the command packets
// the printer takes meanwhile and the message the user is shown.
struct Row {
  const char* what;
  std::function<int(Bytes& out)> call;
  int result;
  Bytes out;
  std::vector<Bytes> packets;
  std::u16string message = {};  // the message the user was shown, if any
};

// Cut set to "no cut" in the driver's options: the monitor refuses the feed and cut with this message.
constexpr char16_t kNoCutChosen[] = u"テープカット：しない\nが選択されています。\n送りカットを中止しました。";

TEST_F(MODEL_SUITE(UtilityMonitor), EachExportAgainstThePrinter) {
  WaitForServer();
  const Bytes idle = IdleBlock();
  // The long-tape cartridge: byte 33 = 1, 10000 units (00 00 27 10) at 34..37 and again 16-bit at 46..47,
  // nothing used at 42..45 and 48..49.
  Bytes longTape = idle;
  if (kModelA) {
    longTape[33] = 1;
    longTape[36] = 0x27, longTape[37] = 0x10;
    longTape[46] = 0x27, longTape[47] = 0x10;
  }
  Bytes wide = idle;  // a 2000-byte buffer: the reply's 1032 data bytes, the block then zeros, then zeros
  wide.resize(2000, 0);
  // Cut option 2 is "no cut": a feed request that carries it is refused; one that cannot carry it (a
  // DEVMODE of another size, or a private part short of the options) is the plain feed.
  const Bytes plainDm = Devmode(0, 0), cutByPrinterDm = Devmode(0, 1), noCutDm = Devmode(0, 2),
              otherSizeDm = Devmode(0, 2, sizeof(DEVMODEW) - 4), shortDm = Devmode(0, 2, sizeof(DEVMODEW), 159);
  auto dm = [](const Bytes& v) { return reinterpret_cast<const DEVMODEW*>(v.data()); };
  const char16_t* p = PrinterName();
  std::string pa = Narrow(p);

  const std::vector<Row> rows = {
      {"CheckConnectW",
       [&](Bytes& o) { o.assign(4, 0xEE); return CheckConnectW(p, reinterpret_cast<DWORD*>(o.data())); }, 1,
       {2, 0, 0, 0}, {}},
      {"GetKXStatusW", [&](Bytes& o) { o.assign(8, 0xEE); return GetKXStatusW(p, o.data()); }, 1,
       Prefix(idle, 8), {}},
      {"GetKXStatusA", [&](Bytes& o) { o.assign(8, 0xEE); return GetKXStatusA(pa.c_str(), o.data()); },
       1, Prefix(idle, 8), {}},
      {"GetTapeWidth2W of 2000 bytes",
       [&](Bytes& o) { o.assign(2000, 0xEE); return GetTapeWidth2W(p, o.data(), 2000); }, 1, wide, {}},
      {"GetTapeWidth2A",
       [&](Bytes& o) { o.assign(kBlockSize, 0xEE); return GetTapeWidth2A(pa.c_str(), o.data(), DWORD(kBlockSize)); },
       1, idle, {}},
      {"GetTapeWidth3W value 0",
       [&](Bytes& o) { o.assign(kBlockSize, 0xEE); return GetTapeWidth3W(p, o.data(), DWORD(kBlockSize), 0); },
       kModelA ? 1 : 0, kModelA ? idle : Bytes(kBlockSize, 0xFF), {}},
      {"GetTapeWidth3W value 2",
       [&](Bytes& o) { o.assign(kBlockSize, 0xEE); return GetTapeWidth3W(p, o.data(), DWORD(kBlockSize), 2); },
       kModelA ? 1 : 0, kModelA ? idle : Bytes(kBlockSize, 0xFF), {}},
      {"GetTapeWidthW, a code the monitor does not serve",
       [&](Bytes& o) { o.assign(12, 0xEE); return GetTapeWidthW(p, o.data()); }, 0, Bytes(12, 0xFF), {}},
      {"TapeFeedW feed", [&](Bytes&) { return TapeFeedW(p, 0); }, 1, {}, {FeedPacket(false)}},
      {"TapeFeedA feed and cut", [&](Bytes&) { return TapeFeedA(pa.c_str(), 1); }, 1, {},
       {FeedPacket(true)}},
      {"TapeFeedAPIW with no error log", [&](Bytes&) { return TapeFeedAPIW(p, 1, nullptr); }, 1, {},
       {FeedPacket(true)}},
      {"TapeFeed2W cut with the plain options", [&](Bytes&) { return TapeFeed2W(p, 1, dm(plainDm)); }, 1,
       {}, {FeedPacket(true)}},
      {"TapeFeed2W feed only with the options",
       [&](Bytes&) { return TapeFeed2W(p, 0, dm(cutByPrinterDm)); }, 1, {}, {FeedPacket(false)}},
      {"TapeFeed2W cut with no cut chosen", [&](Bytes&) { return TapeFeed2W(p, 1, dm(noCutDm)); }, 1,
       {}, {}, kNoCutChosen},
      // Without an error-log block (all zero) the caller asked for silence: refused without a message.
      {"TapeFeed2APIW cut with no cut chosen",
       [&](Bytes&) { return TapeFeed2APIW(p, 1, dm(noCutDm), nullptr); }, 1, {}, {}},
      {"TapeFeed2W with a DEVMODE of another size", [&](Bytes&) { return TapeFeed2W(p, 1, dm(otherSizeDm)); },
       1, {}, {FeedPacket(true)}},
      {"TapeFeed2W with a short private part", [&](Bytes&) { return TapeFeed2W(p, 1, dm(shortDm)); }, 1,
       {}, {FeedPacket(true)}},
      {"TapeFeed2APIW without a DEVMODE", [&](Bytes&) { return TapeFeed2APIW(p, 0, nullptr, nullptr); },
       1, {}, {FeedPacket(false)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settle();
    size_t before = PacketCount(), shown = MessagesShown().size();
    Bytes out;
    EXPECT_EQ(row.call(out), row.result);
    EXPECT_EQ(out, row.out);
    EXPECT_EQ(PacketsSince(before), row.packets);
    std::vector<std::u16string> messages = MessagesShown();
    messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(shown));
    EXPECT_EQ(messages, row.message.empty() ? std::vector<std::u16string>{} : std::vector{row.message});
  }
  if (kModelA) {
    SCOPED_TRACE("GetTapeWidth3W value 1 with a long tape");
    Raise("long tape", 33, 1);
    Bytes out(kBlockSize, 0xEE);
    EXPECT_EQ(GetTapeWidth3W(p, out.data(), DWORD(kBlockSize), 1), 1);
    EXPECT_EQ(out, longTape);
  }
}

// The tape-width record the caller names is written with the answer: a byte-order mark, then
// "0x%02X %s\r\n" of the width code and its name and the same of the tape kind: "0x05 24mm" and
// "0x00 Standard tape" for the printer's 24 mm standard tape.
TEST_F(MODEL_SUITE(UtilityMonitor), TheTapeWidthRecordIsWrittenWithTheAnswer) {
  WaitForServer();
  CreateDirectoryW(u"C:\\Users\\User", nullptr);
  Bytes path(520, 0);
  std::u16string named = u"C:\\Users\\User\\width";
  std::memcpy(path.data(), named.c_str(), named.size() * sizeof(char16_t));
  Bytes block(kBlockSize, 0xEE);
  EXPECT_EQ(GetTapeWidthAPIW(PrinterName(), block.data(), DWORD(block.size()), path.data(), nullptr), 1);
  EXPECT_EQ(block, IdleBlock());
  std::u16string text = u"0x05 24mm\r\n0x00 Standard tape\r\n";
  Bytes expected = {0xFF, 0xFE};
  for (char16_t c : text) expected.insert(expected.end(), {BYTE(c), BYTE(c >> 8)});
  std::ifstream in(host(u"C:\\Users\\User\\width.txt"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected);
  EXPECT_EQ(PacketCount(), 0u);
}

// A soft run of mode 2 from start to end: the memory query (1B 7B 05 'f' FF FF sum 7D, sum = 0x66 + 0xFF
// + 0xFF = 0x264, low byte 0x64) reaches the printer as the caller gave it, and the printer's answer of
// 6011 bytes comes back whole through the 1024-byte chunks: "CF;", the length 6006 (76 17), ";", the id
// FF FF, ";", 6000 bytes i mod 256, ";" and the low byte of the sum from the first ";" after the length
// (3 x 0x3B + 2 x 0xFF + the data's 200 = 887, 0x77). While the run holds the port a status query is
// refused (eight 0xFF bytes) and a feed reaches nothing; the end gives the port back. The printer takes
// the start, the query and the end packets, nothing else.
TEST_F(MODEL_SUITE(UtilityMonitor), SoftRunRoundTripWithALongAnswer) {
  WaitForServer();
  const char16_t* p = PrinterName();
  size_t before = PacketCount();
  SOFT_ERROR_INFO error{};
  std::memset(&error, 0xEE, sizeof error);
  ASSERT_EQ(SoftStart2W(p, 2, &error), 1);
  Bytes untouched(sizeof error, 0xEE);
  EXPECT_EQ(0, std::memcmp(&error, untouched.data(), sizeof error)) << "the start leaves the error block alone";
  const Bytes start = {0x1B, 0x7B, 0x04, 0x55, 0x01, 0x56, 0x7D};
  EXPECT_EQ(PacketsSince(before), std::vector<Bytes>{start});

  BYTE status[8] = {};
  EXPECT_EQ(GetKXStatusW(p, status), 1);
  EXPECT_EQ(Bytes(status, status + 8), Bytes(8, 0xFF));
  EXPECT_EQ(TapeFeedW(p, 0), 1);

  const Bytes query = {0x1B, 0x7B, 0x05, 0x66, 0xFF, 0xFF, 0x64, 0x7D};
  Bytes answer = {'C', 'F', ';', 0x76, 0x17, ';', 0xFF, 0xFF, ';'};
  for (int i = 0; i < 6000; ++i) answer.push_back(BYTE(i));
  answer.push_back(';');
  answer.push_back(0x77);
  ASSERT_EQ(answer.size(), 6011u);
  Bytes result(7000, 0xEE);
  DWORD size = DWORD(result.size());
  std::memset(&error, 0xEE, sizeof error);
  ASSERT_EQ(SoftSetData2W(p, query.data(), DWORD(query.size()), 1, result.data(), &size, &error), 1);
  EXPECT_EQ(size, 6011u);
  result.resize(size);
  EXPECT_TRUE(result == answer);
  EXPECT_EQ(0, std::memcmp(&error, Bytes(32, 0).data(), sizeof error));

  DWORD code = 0xEE;
  EXPECT_EQ(SoftEnd2W(p, &code), 1);
  const Bytes end = {0x1B, 0x7B, 0x04, 0x55, 0x00, 0x55, 0x7D};
  EXPECT_EQ(PacketsSince(before), (std::vector<Bytes>{start, query, end})) << "the feed reached nothing";
  EXPECT_EQ(SoftEnd2W(p, &code), 0) << "no soft run any more";
  // The port is free again: the printer answers, at its first read after the run's exclusive session
  // with phase 5.
  Bytes after = Prefix(IdleBlock(), 8);
  after[1] = 5;
  EXPECT_EQ(GetKXStatusW(p, status), 1);
  EXPECT_EQ(Bytes(status, status + 8), after);
}

// A soft run of mode 1 to the caller's file: the caller's data begins with the 32 bytes the monitor skips,
// then the query of the half-cut depth (id 0x1011: 1B 7B 05 'f' 11 10 sum 7D, sum 0x66 + 0x11 + 0x10 =
// 0x87). The file gets the monitor's zero 32-byte head and the printer's answer: the 11-byte head "CF;",
// the id 11 10, the length 00 01 big-endian, ";", status 0, 0, ";", then the value 3, ";" and the 32-bit
// big-endian sum 00 00 00 03.
TEST_F(MODEL_SUITE(UtilityMonitor), SoftRunOfModeOneToTheCallersFile) {
  WaitForServer();
  const char16_t* p = PrinterName();
  ASSERT_EQ(SoftStartW(p), 1);
  Bytes data(32, 0);
  data.insert(data.end(), {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D});
  HANDLE file = CreateFileW(u"C:\\result.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SoftSetDataW(p, data.data(), DWORD(data.size()), file, 1), 1);
  CloseHandle(file);
  EXPECT_EQ(SoftEndW(p), 1);
  Bytes expected(32, 0);
  expected.insert(expected.end(), {'C', 'F', ';', 0x11, 0x10, 0x00, 0x01, ';', 0, 0, ';', 3, ';', 0, 0, 0, 3});
  std::ifstream in(host(u"C:\\result.bin"), std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected);
  const Bytes start = {0x1B, 0x7B, 0x04, 0x4A, 0x01, 0x4B, 0x7D}, end = {0x1B, 0x7B, 0x04, 0x4A, 0x00, 0x4A, 0x7D};
  EXPECT_EQ(PacketsSince(0), (std::vector<Bytes>{start, Bytes(data.begin() + 32, data.end()), end}));
}

// The published server name chooses the way: this computer's name in any letter case is reached over
// the local pipe, where a feed is served; another computer's (a printer shared from there) over the
// network, where the monitor answers queries but refuses the feed of a peer that is not local.
TEST_F(MODEL_SUITE(UtilityMonitor), TheServerNameChoosesTheLocalOrTheSharedWay) {
  WaitForServer();
  WCHAR computer[64] = {};
  DWORD n = 64;
  ASSERT_TRUE(GetComputerNameW(computer, &n));
  std::u16string upper = computer, lower = computer;
  for (char16_t& c : upper) c = char16_t(c >= u'a' && c <= u'z' ? c - 32 : c);
  for (char16_t& c : lower) c = char16_t(c >= u'A' && c <= u'Z' ? c + 32 : c);
  struct Way {
    std::u16string server;
    bool fed;
  };
  const Way ways[] = {{lower, true}, {upper, true}, {u"127.0.0.1", false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(Narrow(way.server));
    SetServerName(way.server);
    Settle();
    BYTE status[8] = {};
    EXPECT_EQ(GetKXStatusW(PrinterName(), status), 1);
    EXPECT_EQ(Bytes(status, status + 8), Prefix(IdleBlock(), 8));
    size_t before = PacketCount();
    EXPECT_EQ(TapeFeedW(PrinterName(), 1), 1);
    EXPECT_EQ(PacketsSince(before), way.fed ? std::vector<Bytes>{FeedPacket(true)} : std::vector<Bytes>{});
  }
}

// A spooler that opens a port only for its first job: no request server runs and "SessionName" is not
// there, so the library's first call prints its empty job, which opens the port and starts the
// monitor's servers; the call then gets its answer.
class MODEL_SUITE(UtilityMonitorAsleep) : public MODEL_SUITE(UtilityMonitor) {
 protected:
  void BeforeSpooler() override { winplat::SetMachineSetting("spooler", "OpenPorts", "first-job"); }
};

TEST_F(MODEL_SUITE(UtilityMonitorAsleep), AnEmptyJobWakesTheMonitor) {
  Sleep(500);  // time the spooler would have had to open the port at its start
  EXPECT_EQ(SessionName(), u"<missing>");
  EXPECT_TRUE(testkit::list_jobs(PrinterName()).empty());
  BYTE status[8] = {};
  EXPECT_EQ(GetKXStatusW(PrinterName(), status), 1);
  EXPECT_EQ(Bytes(status, status + 8), Prefix(IdleBlock(), 8));
  EXPECT_NE(SessionName(), u"<missing>");
  EXPECT_NE(SessionName(), u"");
  std::vector<winplat::SpoolJob> jobs = testkit::list_jobs(PrinterName());
  ASSERT_EQ(jobs.size(), 1u) << "one empty job";
  EXPECT_TRUE(jobs[0].status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) << std::hex << jobs[0].status;
  EXPECT_EQ(printer_.LabelCount(), 0);
}

}  // namespace
}  // namespace e2e_test
