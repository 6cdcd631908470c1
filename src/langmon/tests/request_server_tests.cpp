// The port's request servers across real processes: the broker ZPSOUSVR.exe in console mode relays the
// requests of clients of ours (this process over the broker pipe, a raw TCP peer for another computer)
// to the servers a port record starts, with a scripted printer below the port.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "broker_fixture.h"
#include "common/lm_records.h"
#include "langmon/data_path.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/request_servers.h"
#include "langmon/request_user_choice.h"
#include "langmon/wp_request.h"
#include "optionui/runtime/ou_session.h"
#include "printer_port_monitor.h"
#include "test_port.h"
#include "testkit/child.h"
#include "testkit/spool.h"
#include "winplat/control.h"

namespace lmtest {
namespace {

constexpr WCHAR kPrinter[] = u"Label Printer";
constexpr WCHAR kDriver[] = u"Test Label Driver";

std::u16string PrinterText(const WCHAR* value) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr)) return u"<no printer>";
  WCHAR text[300] = {};
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(value), &type, reinterpret_cast<LPBYTE>(text),
                             sizeof text - 2, &needed);
  ClosePrinter(printer);
  return rc == ERROR_SUCCESS ? std::u16string(text) : u"<missing>";
}

// The scripted port below takes the port jobs of the requests.
BOOL WINAPI StartDoc(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL WINAPI EndDoc(HANDLE) { return TRUE; }

std::string Narrow(const std::u16string& s) { return brokertest::Narrow(s); }

// A client process of its own: sends one request to the server named by args[0] and exits with the
// reply's status (100 when the exchange failed). Code 33: args computer, user; code 6: the record path.
TESTKIT_CHILD(lm_request) {
  if (args.size() < 3) return 101;
  std::u16string server = brokertest::Wide(args[0]);
  LM_REQUEST request{};
  auto* named = reinterpret_cast<LM_NAMED_REQUEST*>(&request);
  named->code = DWORD(std::stoul(args[1]));
  if (named->code == LMREQ_SAVE_USER_CHOICE && args.size() >= 4) {
    lstrcpynW(named->computerName, brokertest::Wide(args[2]).c_str(), LM_NAME_CHARS);
    lstrcpynW(named->userName, brokertest::Wide(args[3]).c_str(), LM_NAME_CHARS);
    named->data.userChoice[0] = 1;
  } else if (named->code == LMREQ_GET_TAPE_WIDTH_API) {
    std::u16string path = brokertest::Wide(args[2]);
    std::memcpy(named->data.tapeWidth.recordPath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    LM_ERROR_LOG_BLOCK log{};  // logged only, into the caller's own folder
    lstrcpyW(log.path, u"C:\\Users\\Guest\\errors");
    std::memcpy(named->data.tapeWidth.errorLog, &log, sizeof log);
  }
  if (!CouInitLibrary()) return 102;
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(server.c_str(), 1, nullptr, nullptr);
  if (!session) return 100;
  LM_REPLY reply{};
  DWORD got = 0;
  BOOL sent = RtouSendMessage(session, &request, sizeof request, &reply, sizeof reply, &got);
  RtouCloseSession(session);
  return sent ? int(reply.status) : 100;
}

class RequestServers : public brokertest::BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerConsole();
    testkit::create_test_printer(kPrinter, kDriver, PortName());
    SetDirectoryNames();
    port_ = std::make_unique<TestPort>(PortName());
    LM_PORT_RECORD* r = port_->get();
    r->LowerMonitor.pfnStartDocPort = StartDoc;
    r->LowerMonitor.pfnEndDocPort = EndDoc;
    lstrcpynW(r->ServerPrinterName, kPrinter, kLmPathChars);
    lstrcpynW(r->ServerPortName, PortName().c_str(), kLmPathChars);
    lstrcpynW(r->PrinterName, kPrinter, kLmPrinterNameChars);
    port_->lower().failStatus = true;  // no printer answers unless a test says so
    ASSERT_TRUE(EnterPortUse(r));
    HANDLE thread = StartRequestServerThread(r);
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread, brokertest::kProcessWaitMs), WAIT_OBJECT_0);
    CloseHandle(thread);
    name_ = ReadPortNames(r).ServerName;
    ASSERT_FALSE(name_.empty()) << "the first server's self-test did not pass";
    wpName_ = PrinterText(kWpSessionNameValue);
  }
  void TearDown() override {
    if (!port_) return BrokerTest::TearDown();
    MarkPortClosing(port_->get());
    CloseRequestServers(port_->get());
    BrokerTest::TearDown();
  }

  // The spooler's directory names, which the servers' start reads.
  static void SetDirectoryNames() {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, &all));
    const WCHAR server[] = u"\\\\PC", shortName[] = u"PC";
    SetPrinterDataExW(printer, u"DsSpooler", u"serverName", REG_SZ, (LPBYTE)server, sizeof server);
    SetPrinterDataExW(printer, u"DsSpooler", u"shortServerName", REG_SZ, (LPBYTE)shortName, sizeof shortName);
    ClosePrinter(printer);
  }

  // One request from this process; the reply, empty when the exchange failed.
  std::vector<BYTE> Send(const std::u16string& server, const void* request, DWORD length, DWORD capacity) {
    POU_SESSION_INFO session = RtouOpenSessionByAddrW(server.c_str(), 1, nullptr, nullptr);
    if (!session) return {};
    std::vector<BYTE> reply(capacity);
    DWORD got = 0;
    BOOL sent = RtouSendMessage(session, request, length, reply.data(), capacity, &got);
    RtouCloseSession(session);
    if (!sent) return {};
    reply.resize(got);
    return reply;
  }
  std::vector<BYTE> Lm(const LM_REQUEST& request) { return Send(name_, &request, sizeof request, sizeof(LM_REPLY)); }
  std::vector<BYTE> Lm(DWORD code, DWORD value = 0) {
    LM_REQUEST request{};
    request.code = code;
    request.value = value;
    return Lm(request);
  }
  std::vector<BYTE> Wp(DWORD code, DWORD jobId = 0) {
    WP_REQUEST request{};
    request.code = code;
    request.data.jobId = jobId;
    return Send(wpName_, &request, sizeof request, sizeof(WP_REPLY));
  }
  // The same request from another computer: raw over the broker's TCP port.
  std::vector<BYTE> Remote(const LM_REQUEST& request) {
    std::string payload(reinterpret_cast<const char*>(&request), sizeof request);
    auto answer = brokertest::TcpExchange(brokertest::Request(OU_MSG_CMD_MESSAGE, name_, payload, sizeof(LM_REPLY)));
    if (answer.empty() || brokertest::StatusOf(answer) != 0) return {};
    std::string bytes = brokertest::PayloadOf(answer);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }

  static DWORD U32(const std::vector<BYTE>& reply, size_t at) {
    DWORD v = 0;
    if (reply.size() >= at + 4) std::memcpy(&v, reply.data() + at, 4);
    return v;
  }
  static size_t CountOf(const std::vector<BYTE>& reply, size_t from, size_t to, BYTE value) {
    size_t n = 0;
    for (size_t i = from; i < to && i < reply.size(); ++i) n += reply[i] == value;
    return n;
  }

  virtual std::u16string PortName() const { return u"USB001"; }

  std::unique_ptr<TestPort> port_;
  TestPort& port() { return *port_; }
  std::u16string name_, wpName_;
};

// Both names published as the driver name and the UTC time stamp; the servers answer their pings.
TEST_F(RequestServers, NamesPublishedAndPingsAnswered) {
  std::string first = Narrow(PrinterText(kLmSessionNameValue)), second = Narrow(wpName_);
  EXPECT_TRUE(std::regex_match(first, std::regex("Test Label Driver:[0-9]{16,17}"))) << first;
  EXPECT_TRUE(std::regex_match(second, std::regex("Test Label Driver:WP:[0-9]{16,17}"))) << second;
  EXPECT_EQ(Narrow(name_), first);
  auto ping = Lm(LMREQ_PING);
  ASSERT_EQ(ping.size(), 1036u);
  EXPECT_EQ(U32(ping, 0), 1u);
  auto wp = Wp(WPREQ_PING);
  ASSERT_EQ(wp.size(), 264u);
  EXPECT_EQ(U32(wp, 0), 1u);
  EXPECT_EQ(CountOf(wp, 4, 264, 0), 260u);
}

// Every code's answer with no printer answering its status request.
TEST_F(RequestServers, CodeTable) {
  constexpr size_t kBlock = kLmStatusBlockSize;
  struct Row {
    DWORD code;
    DWORD status;
    size_t ffBytes;  // data bytes 0xFF from offset 4; every other data byte is 0
  };
  std::vector<Row> rows = {
      {LMREQ_GET_STATUS, 1, 8},       {LMREQ_CHECK_CONNECT, 1, 0},     {LMREQ_GET_TAPE_WIDTH, 0, 0},
      {LMREQ_GET_TAPE_WIDTH2, 0, kBlock}, {8, 0, 0},                   {LMREQ_PING, 1, 0},
      {13, 0, 0},                     {16, 0, 0},                      {LMREQ_SOFT_END, 0, 0},
      {LMREQ_SOFT_RUN, 0, 0},         {LMREQ_SOFT_PUT_DATA, 0, 0},     {LMREQ_SOFT_GET_RESULT, 0, 0},
      {LMREQ_SOFT_END2, 0, 0},        {LMREQ_SOFT_RUN2, 0, 0},         {LMREQ_SOFT_GET_ERROR, 1, 0},
      {26, 0, 0},                     {32, 0, 0},                      {34, 0, 0},
      {0xFFFFFFFF, 0, 0},
      {LMREQ_GET_TAPE_WIDTH3, 0u, kModelA ? kBlock : 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    auto reply = Lm(row.code);
    ASSERT_EQ(reply.size(), 1036u);
    EXPECT_EQ(U32(reply, 0), row.status);
    EXPECT_EQ(CountOf(reply, 4, 4 + row.ffBytes, 0xFF), row.ffBytes);
    EXPECT_EQ(CountOf(reply, 4 + row.ffBytes, 1036, 0), 1032 - row.ffBytes);
  }
  // Nothing was ever sent to the printer; the status requests reached it through short port jobs.
  EXPECT_TRUE(port_->lower().written.empty());
  EXPECT_FALSE(HasPortJob(port_->get()));
}

// From another computer every code that changes something is refused before it touches the port; a
// query still answers.
TEST_F(RequestServers, RemotePeerRefusedForEveryStateChangingCode) {
  const DWORD codes[] = {LMREQ_TAPE_FEED,   LMREQ_GET_TAPE_WIDTH_API, LMREQ_TAPE_FEED_API, LMREQ_TAPE_FEED2,
                         LMREQ_TAPE_FEED2_API, LMREQ_SOFT_START,    LMREQ_SOFT_END,      LMREQ_SOFT_RUN,
                         LMREQ_SOFT_PUT_DATA, LMREQ_SOFT_GET_RESULT, LMREQ_SOFT_START2,  LMREQ_SOFT_END2,
                         LMREQ_SOFT_RUN2,   LMREQ_SOFT_GET_ERROR,     LMREQ_SAVE_USER_CHOICE};
  port_->lower().failStatus = false;
  for (DWORD code : codes) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(ChangesState(code));
    LM_REQUEST request{};
    request.code = code;
    request.value = 2;
    auto* named = reinterpret_cast<LM_NAMED_REQUEST*>(&request);
    if (code == LMREQ_SAVE_USER_CHOICE) {
      lstrcpyW(named->computerName, u"PC");
      lstrcpyW(named->userName, u"User");
      named->data.userChoice[0] = 1;
    }
    auto reply = Remote(request);
    ASSERT_EQ(reply.size(), 1036u);
    EXPECT_EQ(U32(reply, 0), 0u);
    EXPECT_EQ(CountOf(reply, 4, 1036, 0), 1032u);
  }
  EXPECT_EQ(port_->lower().statusReads, 0);
  EXPECT_TRUE(port_->lower().written.empty());
  EXPECT_EQ(PrinterText(u"PC\\User"), u"<missing>");
  LM_REQUEST ping{};
  ping.code = LMREQ_PING;
  EXPECT_EQ(U32(Remote(ping), 0), 1u);
  for (DWORD code : {LMREQ_GET_STATUS, LMREQ_CHECK_CONNECT, LMREQ_GET_TAPE_WIDTH2, LMREQ_PING})
    EXPECT_FALSE(ChangesState(code)) << code;
}

// While a print job holds the port, requests answer busy or fail and leave the job's bit, fields and
// error log as they were; nothing reaches the printer.
TEST_F(RequestServers, RequestsRacingAPrintJobNeverTouchIt) {
  LM_PORT_RECORD* r = port_->get();
  ASSERT_TRUE(TryTakePortJob(r));
  r->JobId = 7;
  r->ProgressJobId = 7;
  r->PagesSentPeak = 3;
  r->EscapeFlags = kEscapeErrorLog;
  r->ErrorLogBlock.showMessages = 1;
  lstrcpyW(r->ErrorLogBlock.path, u"C:\\Labels\\job.log");
  r->ErrorMessageId = 0;
  port_->lower().failStatus = false;

  auto request = [](DWORD code, DWORD value = 0) {
    LM_REQUEST q{};
    q.code = code;
    q.value = value;
    return q;
  };
  // The API feeds carry a silent error log of their own, pointing elsewhere.
  LM_REQUEST feed7 = request(LMREQ_TAPE_FEED_API);
  LM_REQUEST feed11 = request(LMREQ_TAPE_FEED2_API, 1);
  LM_ERROR_LOG_BLOCK own{};
  lstrcpyW(own.path, u"C:\\Other\\req.log");
  std::memcpy(feed7.data, &own, sizeof own);
  std::memcpy(feed11.data + 8, &own, sizeof own);
  LM_REQUEST width6{};
  auto* named = reinterpret_cast<LM_NAMED_REQUEST*>(&width6);
  named->code = LMREQ_GET_TAPE_WIDTH_API;
  std::memcpy(named->data.tapeWidth.errorLog, &own, sizeof own);

  struct Row {
    const char* what;
    LM_REQUEST request;
    DWORD status;
    DWORD firstData;
  };
  const Row rows[] = {
      {"status", request(LMREQ_GET_STATUS), 1, 0xFFFFFFFF},
      {"check connect", request(LMREQ_CHECK_CONNECT), 1, 0},
      {"tape width", request(LMREQ_GET_TAPE_WIDTH2), 0, 0xFFFFFFFF},
      {"tape width api", width6, 0, 0xFFFFFFFF},
      {"feed api", feed7, 0, 0},
      {"feed2 api", feed11, 0, 0},
      {"soft start", request(LMREQ_SOFT_START2, 2), 0, 0},
      {"soft end", request(LMREQ_SOFT_END), 0, 0},
      {"soft error", request(LMREQ_SOFT_GET_ERROR), 1, SOFT_ERROR_PORT_BUSY},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto reply = Lm(row.request);
    ASSERT_EQ(reply.size(), 1036u);
    EXPECT_EQ(U32(reply, 0), row.status);
    EXPECT_EQ(U32(reply, 4), row.firstData);
  }
  auto connect = Wp(WPREQ_CHECK_CONNECT);
  EXPECT_EQ(U32(connect, 0), 1u);
  EXPECT_EQ(U32(connect, 8), 2u);  // the port is busy
  auto progress = Wp(WPREQ_GET_JOB_PROGRESS, 7);
  EXPECT_EQ(U32(progress, 0), 1u);
  EXPECT_EQ(U32(progress, 8), 7u);
  EXPECT_EQ(U32(progress, 12), 1u);
  EXPECT_EQ(U32(progress, 16), 3u);
  EXPECT_EQ(U32(Wp(WPREQ_GET_JOB_PROGRESS, 8), 0), 0u);

  EXPECT_TRUE(HasPortJob(r));
  EXPECT_EQ(r->JobId, 7u);
  EXPECT_EQ(r->EscapeFlags, kEscapeErrorLog);
  EXPECT_EQ(std::u16string(r->ErrorLogBlock.path), u"C:\\Labels\\job.log");
  EXPECT_EQ(r->ErrorLogBlock.showMessages, 1u);
  EXPECT_EQ(r->ErrorMessageId, 0u);
  EXPECT_EQ(port_->lower().statusReads, 0);
  EXPECT_TRUE(port_->lower().written.empty());
  ReleasePortJob(r);
}

// The soft mode over a network port: the upload goes to the printer less its 32-byte head, a mode-2
// answer longer than the port's 4096-byte read buffer and the soft buffer's 8192 bytes comes back whole
// in chunks of 1024, and the end gives the port back.
class RequestServersTcp : public RequestServers {
 protected:
  std::u16string PortName() const override { return u"TCP_10.0.0.9"; }
};

TEST_F(RequestServersTcp, SoftModeRoundTripWithALongAnswer) {
  PrinterPortMonitor& lower = port_->lower();
  lower.failStatus = false;
  port_->SetPrinterBlock({});
  auto reply = Lm(LMREQ_SOFT_START2, 2);
  ASSERT_EQ(U32(reply, 0), 1u) << "error code " << U32(Lm(LMREQ_SOFT_GET_ERROR), 4);
  const std::vector<uint8_t> start = {0x1B, 0x7B, 0x04, 0x55, 0x01, 0x56, 0x7D};
  EXPECT_EQ(lower.written, start);
  lower.written.clear();

  std::vector<BYTE> body(1500);
  for (size_t i = 0; i < body.size(); ++i) body[i] = BYTE(i * 7 + 1);
  std::vector<BYTE> upload(32, 0);
  upload.insert(upload.end(), body.begin(), body.end());
  for (size_t at = 0, part = 1; at < upload.size(); at += 1024, ++part) {
    LM_UPLOAD_REQUEST put{};
    put.code = LMREQ_SOFT_PUT_DATA;
    put.sequence = DWORD(part);
    put.length = DWORD(std::min<size_t>(1024, upload.size() - at));
    std::memcpy(put.data, upload.data() + at, put.length);
    ASSERT_EQ(U32(Send(name_, &put, sizeof(LM_REQUEST), sizeof(LM_REPLY)), 0), 1u) << part;
  }
  // Parts longer than their field or than what the request carries are refused.
  LM_UPLOAD_REQUEST bad{};
  bad.code = LMREQ_SOFT_PUT_DATA;
  bad.sequence = 2;
  bad.length = 2061;
  EXPECT_EQ(U32(Send(name_, &bad, sizeof(LM_REQUEST), sizeof(LM_REPLY)), 0), 0u);
  bad.length = 100;
  EXPECT_EQ(U32(Send(name_, &bad, 12 + 99, sizeof(LM_REPLY)), 0), 0u);

  // The printer's answer: a 5-byte head whose bytes 3..4 give 9000 more bytes (little-endian 0x2328).
  std::vector<uint8_t> answer = {0x1B, 0x7B, 0x00, 0x28, 0x23};
  for (int i = 0; i < 9000; ++i) answer.push_back(uint8_t(i * 13));
  lower.readable.assign(answer.begin(), answer.end());
  reply = Lm(LMREQ_SOFT_RUN2, 1);
  ASSERT_EQ(U32(reply, 0), 1u);
  EXPECT_EQ(U32(reply, 4), 32u + 9005u);
  EXPECT_EQ(std::vector<BYTE>(lower.written.begin(), lower.written.end()), body);

  // 9037 bytes: eight chunks of 1024 and one of 845, then nothing more.
  std::vector<BYTE> result;
  DWORD remaining = 9037;
  for (int chunk = 0; chunk < 9; ++chunk) {
    auto got = Lm(LMREQ_SOFT_GET_RESULT);
    ASSERT_EQ(U32(got, 0), 1u);
    DWORD count = U32(got, 4);
    EXPECT_EQ(count, chunk < 8 ? 1024u : 845u);
    remaining -= count;
    EXPECT_EQ(U32(got, 8), remaining);
    result.insert(result.end(), got.begin() + 12, got.begin() + 12 + count);
  }
  auto after = Lm(LMREQ_SOFT_GET_RESULT);
  EXPECT_EQ(U32(after, 0), 1u);
  EXPECT_EQ(U32(after, 4), 0u);
  std::vector<BYTE> expected(32, 0);
  expected.insert(expected.end(), answer.begin(), answer.end());
  ASSERT_EQ(result.size(), expected.size());
  auto differ = std::mismatch(result.begin(), result.end(), expected.begin());
  EXPECT_TRUE(differ.first == result.end()) << "first difference at " << (differ.first - result.begin());

  lower.written.clear();
  EXPECT_EQ(U32(Lm(LMREQ_SOFT_END2), 0), 1u);
  const std::vector<uint8_t> end = {0x1B, 0x7B, 0x04, 0x55, 0x00, 0x55, 0x7D};
  EXPECT_EQ(lower.written, end);
  EXPECT_FALSE(HasPortJob(port_->get()));
  EXPECT_EQ(U32(Lm(LMREQ_SOFT_RUN2, 1), 0), 0u);  // no soft mode any more
}

// A caller is told of a result of at most 65540 bytes, its 32-byte head included. Mode 1 answers an
// 11-byte head and 5 bytes more than its big-endian length at 5..6, mode 2 a 5-byte head and its
// little-endian length at 3..4: the longest answers that fit are 65492 and 65503 bytes of length. One
// more is still read whole (the next run gets its own answer), but the result holds only the head with
// the code of the answer not read: 8 in mode 1 (after the 11 bytes it kept), 10 in mode 2.
TEST_F(RequestServers, SoftModeResultsStayWithinTheLargestACallerIsToldOf) {
  struct Case {
    DWORD mode, length, size, code;
  };
  const Case cases[] = {{1, 65492, 65540, 0}, {1, 65493, 43, 8}, {1, 65535, 43, 8},
                        {2, 65503, 65540, 0}, {2, 65504, 32, 10}, {2, 65535, 32, 10}};
  PrinterPortMonitor& lower = port_->lower();
  lower.failStatus = false;
  port_->SetPrinterBlock({});
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " length " + std::to_string(c.length));
    ASSERT_EQ(U32(Lm(LMREQ_SOFT_START2, c.mode), 0), 1u) << "error code " << U32(Lm(LMREQ_SOFT_GET_ERROR), 4);
    LM_UPLOAD_REQUEST put{};
    put.code = LMREQ_SOFT_PUT_DATA;
    put.sequence = 1;
    put.length = 33;  // the head and one byte for the printer
    ASSERT_EQ(U32(Send(name_, &put, sizeof(LM_REQUEST), sizeof(LM_REPLY)), 0), 1u);
    std::vector<uint8_t> answer;
    if (c.mode == 1) {
      answer = {0x1B, 0x7B, 0, 0, 0, uint8_t(c.length >> 8), uint8_t(c.length), 0, 0, 0, 0};
      answer.resize(answer.size() + c.length + 5, 0x5A);
    } else {
      answer = {0x1B, 0x7B, 0, uint8_t(c.length), uint8_t(c.length >> 8)};
      answer.resize(answer.size() + c.length, 0x5A);
    }
    answer.push_back(0xEE);  // a byte of the printer's after the answer: never taken into it
    lower.readable.assign(answer.begin(), answer.end());
    auto run = Lm(LMREQ_SOFT_RUN2, 1);
    ASSERT_EQ(U32(run, 0), 1u);
    EXPECT_EQ(U32(run, 4), c.size);
    auto first = Lm(LMREQ_SOFT_GET_RESULT);
    ASSERT_EQ(U32(first, 0), 1u);
    EXPECT_EQ(U32(first, 12), c.code);  // the head's error code
    EXPECT_EQ(U32(first, 8), c.size - std::min<DWORD>(c.size, 1024));
    EXPECT_EQ(lower.readable, std::deque<uint8_t>{0xEE});
    EXPECT_EQ(U32(Lm(LMREQ_SOFT_END2), 0), 1u);
  }
}

// A caller's stored choices: the port's own server may store any user's; the value follows the rule.
TEST_F(RequestServers, OwnServerStoresUserChoices) {
  LM_REQUEST request{};
  auto* named = reinterpret_cast<LM_NAMED_REQUEST*>(&request);
  named->code = LMREQ_SAVE_USER_CHOICE;
  lstrcpyW(named->computerName, u"PC");
  lstrcpyW(named->userName, u"Alice");
  named->data.userChoice[0] = -1;
  EXPECT_EQ(U32(Lm(request), 0), 1u);
  named->data.userChoice[0] = 5;  // stored 1 wins over the request's 5
  named->data.userChoice[2] = 1;
  EXPECT_EQ(U32(Lm(request), 0), 1u);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  INT32 stored[4] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"PC\\Alice"), &type, reinterpret_cast<LPBYTE>(stored),
                            sizeof stored, &needed),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(printer);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(needed, 12u);
  EXPECT_EQ(stored[0], 2);
  EXPECT_EQ(stored[1], 0);
  EXPECT_EQ(stored[2], 2);
}

// Another local process may store only its own account's choices, whatever names it sends.
TEST_F(RequestServers, OnlyTheCallersOwnChoicesAreStored) {
  winplat::SetMachineSetting("sessions", "1", "Console,Active,Guest");
  std::u16string self = brokertest::InstallSelf();
  ASSERT_FALSE(self.empty());
  WCHAR computer[64] = {};
  DWORD chars = 64;
  ASSERT_TRUE(GetComputerNameW(computer, &chars));
  std::string pc = Narrow(computer);
  struct Row {
    std::string computer, user;
    DWORD status;
  };
  const Row rows[] = {{pc, "Guest", 1}, {pc, "User", 0}, {"OTHERPC", "Guest", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.computer + "\\" + row.user);
    testkit::Process child = brokertest::StartChildAs(self, "Guest", 1, "lm_request",
                                                      {Narrow(name_), "33", row.computer, row.user});
    ASSERT_TRUE(child);
    EXPECT_EQ(child.finish(brokertest::kProcessWaitMs), row.status);
  }
  EXPECT_NE(PrinterText((std::u16string(computer) + u"\\Guest").c_str()), u"<missing>");
  EXPECT_EQ(PrinterText((std::u16string(computer) + u"\\User").c_str()), u"<missing>");
  EXPECT_EQ(PrinterText(u"OTHERPC\\Guest"), u"<missing>");
}

// The tape-width record of a request is written as its caller: into the caller's folder, never where
// only the service could write.
TEST_F(RequestServers, TapeWidthRecordWrittenAsTheCaller) {
  winplat::SetMachineSetting("sessions", "1", "Console,Active,Guest");
  CreateDirectoryW(u"C:\\Users\\Guest", nullptr);
  port_->lower().failStatus = false;
  port_->SetPrinterBlock({});
  std::u16string self = brokertest::InstallSelf();
  ASSERT_FALSE(self.empty());
  struct Row {
    const char* path;
    const char16_t* file;
    DWORD status;
  };
  const Row rows[] = {{"C:\\Users\\Guest\\width", u"C:\\Users\\Guest\\width.txt", 1},
                      {"C:\\Windows\\width", u"C:\\Windows\\width.txt", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    testkit::Process child = brokertest::StartChildAs(self, "Guest", 1, "lm_request", {Narrow(name_), "6", row.path});
    ASSERT_TRUE(child);
    EXPECT_EQ(child.finish(brokertest::kProcessWaitMs), row.status);
    EXPECT_EQ(GetFileAttributesW(row.file) != INVALID_FILE_ATTRIBUTES, row.status == 1);
  }
  EXPECT_FALSE(HasPortJob(port_->get()));
}

// The stored-choice rule, worked by hand: a marked choice becomes its stored value (else the request's)
// plus one, 1 where that is -1; an unmarked one keeps what is stored.
TEST(RequestUserChoices, Rule) {
  struct Row {
    INT32 request[3], stored[3], expected[3];
  };
  const Row rows[] = {
      {{1, 0, 0}, {0, 0, 0}, {2, 0, 0}},     {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}},
      {{5, 0, 0}, {3, 0, 0}, {4, 0, 0}},     {{0, 1, 0}, {7, 2, 0}, {7, 3, 0}},
      {{1, 1, 1}, {-1, 0, 9}, {1, 2, 10}},   {{0, 0, 0}, {4, 5, 6}, {4, 5, 6}},
  };
  for (const Row& row : rows) {
    INT32 out[3];
    NextUserChoices(row.request, row.stored, out);
    EXPECT_EQ(std::vector<INT32>(out, out + 3), std::vector<INT32>(row.expected, row.expected + 3));
  }
}

}  // namespace
}  // namespace lmtest
