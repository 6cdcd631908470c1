#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "testkit/spool.h"

namespace {

using namespace sesstest;

// There is no bounds check: the caller must have verified the size. memcpy is used because the
// offset need not be aligned.
DWORD U32At(const std::vector<uint8_t>& b, size_t offset) {
  DWORD v = 0;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

class SessionBase : public BrokerTest {
 protected:
  void TearDown() override {
    // Closed while the broker and the echo server still run. EXPECT rather than ASSERT, so that
    // the children are stopped even when the close fails.
    if (session_) {
      EXPECT_TRUE(RtouCloseSession(session_));
    }
    BrokerTest::TearDown();
  }
  // Needs a running broker, since the echo server registers with it before it reports ready. A
  // successful open must also leave the last error at 0.
  void Open(const char16_t* machine = nullptr, DWORD flags = 1) {
    StartEchoServer("echo");
    session_ = RtouOpenSessionByAddrW(u"echo", flags, machine, u"User");
    ASSERT_NE(session_, nullptr) << RtouGetLastError();
    EXPECT_EQ(RtouGetLastError(), 0u);
  }
  // Sends `request` and returns the reply; `ok` and the last error say how the call ended.
  std::string Send(const std::string& request, DWORD capacity = 4096, BOOL* ok = nullptr) {
    // Fixed at the largest reply, so `capacity` must not exceed 4096.
    std::vector<char> reply(4096);
    DWORD got = 0;
    BOOL result =
        RtouSendMessage(session_, request.data(), static_cast<DWORD>(request.size()), reply.data(), capacity, &got);
    // A caller that passes `ok` expects that the call may fail and judges it alone; without it a
    // failure is reported here. Either way a failed call returns an empty string.
    if (ok) {
      *ok = result;
    } else {
      EXPECT_TRUE(result) << RtouGetLastError();
    }
    return result ? std::string(reply.data(), got) : std::string();
  }
  // Null means that there is nothing to close. A test may set it without Open, and TearDown still
  // closes it.
  POU_SESSION_INFO session_ = nullptr;
};

// Against the stand-in broker, whose answers and records the test controls.
class SessionTest : public SessionBase {
 protected:
  void SetUp() override {
    SessionBase::SetUp();
    StartBroker();
  }
};

// The same behaviour through either broker.
class EitherBrokerTest : public SessionBase, public testing::WithParamInterface<BrokerKind> {
 protected:
  void SetUp() override {
    SessionBase::SetUp();
    // When the build has no real broker this skips the test, so the "real" instances do not fail
    // there.
    StartBroker(GetParam());
  }
  // What the broker answers for a name nobody serves.
  DWORD NoServer() const { return GetParam() == BrokerKind::Real ? OU_ERR_CONNECT : kNoServerStatus; }
};

INSTANTIATE_TEST_SUITE_P(Broker, EitherBrokerTest, testing::Values(BrokerKind::StandIn, BrokerKind::Real),
                         [](const testing::TestParamInfo<BrokerKind>& i) {
                           return i.param == BrokerKind::Real ? "real" : "standin";
                         });

TEST_F(SessionTest, RequestAndReplyArgumentsAreChecked) {
  Open();
  // One byte more than the limit of 4096, so that even the refused length of 4097 stays inside the
  // arrays.
  char data[4097] = {}, reply[4097];
  DWORD got = 0;
  // Each row spoils one argument and leaves the others valid, so the expected error points at that
  // argument. The second row passes a block of zeros as the session, which must be refused as no
  // session.
  struct Case {
    POU_SESSION_INFO session;
    const void* data;
    DWORD length;
    void* reply;
    DWORD capacity;
    DWORD* got;
    DWORD error;
  } cases[] = {
      {nullptr, data, 1, reply, 1, &got, OU_ERR_INVALID_HANDLE},
      {reinterpret_cast<POU_SESSION_INFO>(data), data, 1, reply, 1, &got, OU_ERR_INVALID_HANDLE},
      {session_, nullptr, 1, reply, 1, &got, OU_ERR_PARAM2},
      {session_, data, 0, reply, 1, &got, OU_ERR_PARAM3},
      {session_, data, 4097, reply, 1, &got, OU_ERR_PARAM3},
      {session_, data, 1, nullptr, 1, &got, OU_ERR_PARAM4},
      {session_, data, 1, reply, 0, &got, OU_ERR_PARAM5},
      {session_, data, 1, reply, 4097, &got, OU_ERR_PARAM5},
      {session_, data, 1, reply, 1, nullptr, OU_ERR_PARAM6},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(RtouSendMessage(c.session, c.data, c.length, c.reply, c.capacity, c.got));
    EXPECT_EQ(RtouGetLastError(), c.error);
  }
  struct PostCase {
    const void* data;
    DWORD length;
    DWORD error;
  } posts[] = {{nullptr, 1, OU_ERR_PARAM2}, {data, 0, OU_ERR_PARAM3}, {data, 4097, OU_ERR_PARAM3}};
  for (const PostCase& c : posts) {
    EXPECT_FALSE(RtouPostMessage(session_, c.data, c.length));
    EXPECT_EQ(RtouGetLastError(), c.error);
  }
  EXPECT_FALSE(RtouSetTimeout(nullptr, 5));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  // The session is unchanged by all of it.
  EXPECT_EQ(Send("still here"), "still here");
}

TEST_F(SessionTest, ServerNamesWhenOpening) {
  // 64 characters is the longest name accepted and 65 is refused. A null name is refused by the
  // wide call, while the ANSI call at the end takes it as empty.
  std::u16string longest(64, u's'), tooLong(65, u's');
  EXPECT_EQ(RtouOpenSessionByAddrW(nullptr, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM1);
  EXPECT_EQ(RtouOpenSessionByAddrW(tooLong.c_str(), 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM1);
  // Opening succeeds though nobody serves these names; the missing server shows only when a
  // message is sent.
  for (const std::u16string& name : {longest, std::u16string()}) {
    POU_SESSION_INFO s = RtouOpenSessionByAddrW(name.c_str(), 1, nullptr, nullptr);
    ASSERT_NE(s, nullptr) << RtouGetLastError();
    EXPECT_EQ(s->signature, OU_SESSION_SIGNATURE);
    EXPECT_EQ(s->size, 1768u);
    EXPECT_EQ(s->timeout, 0xFFFFFFFFu);
    // Nobody serves that name: the broker's status is the caller's last error.
    char reply[8];
    DWORD got = 0;
    EXPECT_FALSE(RtouSendMessage(s, "x", 1, reply, sizeof(reply), &got));
    EXPECT_EQ(RtouGetLastError(), kNoServerStatus);
    EXPECT_TRUE(RtouCloseSession(s));
    // The closed session is passed again on purpose: the second close has to be refused as an
    // invalid handle.
    EXPECT_FALSE(RtouCloseSession(s));
    EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  }
  POU_SESSION_INFO a = RtouOpenSessionByAddrA(nullptr, 1, nullptr, nullptr);  // NULL text: empty name
  ASSERT_NE(a, nullptr) << RtouGetLastError();
  EXPECT_TRUE(RtouCloseSession(a));
}

TEST_P(EitherBrokerTest, PayloadsTravelWhole) {
  Open();
  // The shortest payload, one in between and the longest.
  for (const char* spec : {"#1", "#2072", "#4096"}) EXPECT_EQ(Send(Spec(spec)), Spec(spec)) << spec;
  EXPECT_TRUE(RtouPostMessage(session_, "posted", 6));
  EXPECT_EQ(RtouGetLastError(), 0u);
}

TEST_F(SessionTest, RequestHeaderCarriesTheSessionsFields) {
  Open(nullptr, 5);
  ASSERT_TRUE(RtouSetTimeout(session_, 2500));
  EXPECT_EQ(Send("hello", 300), "hello");
  std::vector<uint8_t> h = LastHeader(OU_MSG_CMD_MESSAGE);
  ASSERT_EQ(h.size(), 824u);
  // Starts from the runtime's own initial header and sets just the fields this session should
  // change, so a difference in any other byte fails the compare as well.
  OU_MSG_HEADER expected;
  CouInitMsgHeader(&expected);
  expected.processId = GetCurrentProcessId();
  std::memcpy(expected.serverName, u"echo", sizeof(u"echo"));
  std::memcpy(expected.userName, u"User", sizeof(u"User"));
  expected.timeout = 2500;
  expected.flags = 5;
  // The capacity the caller gave, not the 4096 bytes of the buffer behind it.
  expected.replyCapacity = 300;
  EXPECT_EQ(std::memcmp(h.data(), &expected, 824), 0);
  EXPECT_TRUE(RtouPostMessage(session_, "p", 1));
  // The post uses the same command, so its header has replaced the earlier record. It differs in
  // two fields: the post flag is set and there is no room for a reply.
  h = LastHeader(OU_MSG_CMD_MESSAGE);
  expected.postFlag = 1;
  expected.replyCapacity = 0;
  ASSERT_EQ(h.size(), 824u);
  EXPECT_EQ(std::memcmp(h.data(), &expected, 824), 0);
  // Both sides of the compare use the struct, so it would still pass if a field moved; this pins
  // the value at byte 16 itself.
  EXPECT_EQ(U32At(h, 16), 1u);
}

// The server answers more than the client allows: the client gets its capacity, and the next exchange
// on the same connection gets its own reply (the stand-in broker relays the whole answer, the package's
// broker trims it).
TEST_P(EitherBrokerTest, LongReplyIsCutAndSessionStaysInStep) {
  Open();
  // The server answers 1036 bytes and the client takes the first 524. The other 512 must not turn
  // up as the reply to "abc".
  EXPECT_EQ(Send("big:1036", 524), Pattern(524));
  EXPECT_EQ(Send("abc"), "abc");
  EXPECT_EQ(Send("big:4096"), Pattern(4096));
}

TEST_P(EitherBrokerTest, TimeOutAppliesOnlyWithFlagValue4) {
  // 5 is 4 + 1, so the timeout counts and "hold", which is not answered, ends after 1000 ms. The
  // second session has flags 1: its 50 ms are ignored and it gets the answer that "slow" gives
  // after 300 ms.
  Open(nullptr, 5);
  ASSERT_TRUE(RtouSetTimeout(session_, 1000));
  BOOL ok = TRUE;
  Send("hold", 100, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_TIMEOUT);
  POU_SESSION_INFO patient = RtouOpenSessionByAddrW(u"echo", 1, nullptr, nullptr);
  ASSERT_NE(patient, nullptr);
  ASSERT_TRUE(RtouSetTimeout(patient, 50));
  char reply[16];
  DWORD got = 0;
  ASSERT_TRUE(RtouSendMessage(patient, "slow", 4, reply, sizeof(reply), &got)) << RtouGetLastError();
  EXPECT_EQ(std::string(reply, got), "re:slow");
  EXPECT_TRUE(RtouCloseSession(patient));
}

TEST_P(EitherBrokerTest, LateReplyDoesNotLandInTheNextExchange) {
  Open(nullptr, 5);
  ASSERT_TRUE(RtouSetTimeout(session_, 200));
  BOOL ok = TRUE;
  Send("late", 100, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_TIMEOUT);
  // The server answers "late" while serving "next", on the same connection.
  EXPECT_EQ(Send("next"), "next");
  // A "LATE-REPLY" still waiting in the connection would come back here instead of "after".
  EXPECT_EQ(Send("after"), "after");
}

TEST_P(EitherBrokerTest, PostedPayloadStaysIntactWhileTheConnectionGoesOn) {
  Open();
  std::string posted = "post:" + Pattern(4000, 3);
  ASSERT_TRUE(RtouPostMessage(session_, posted.data(), static_cast<DWORD>(posted.size())));
  // As long as a payload can be, so it would cover the 4005 posted bytes if both shared a buffer.
  // The seeds 3 and 9 make the two payloads differ at the same offset, so an overwrite cannot go
  // unnoticed.
  EXPECT_EQ(Send(Spec("#4096/9")), Spec("#4096/9"));
  EXPECT_EQ(Send("check"), "intact");
}

// The broker went away and came back: the session's next request reconnects and reaches the server
// through the new broker, which the server refuses, since it registered with the old one.
TEST_F(SessionTest, BrokenBrokerPipeIsRepairedAtTheNextWrite) {
  Open();
  // Makes the connection that the restart then breaks.
  EXPECT_EQ(Send("before"), "before");
  RestartBroker();
  BOOL ok = TRUE;
  Send("after", 4096, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SessionTest, BrokenPipeAtWriteIsReconnectedAFewTimesAtMost) {
  Open();
  // So many failures outlast any sensible number of retries, so the call can return only because
  // the session itself gives up.
  winplat::FailNext("WriteFile", ERROR_PIPE_NOT_CONNECTED, 0, 1000000);
  BOOL ok = TRUE;
  Send("x", 16, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);
  // Removes the failures that were not used up, which would otherwise hit the next request.
  winplat::ClearFaults();
  // ERROR_NO_DATA counts as a broken pipe too. With a single failure, one new connection is enough
  // and the caller sees only the reply.
  winplat::FailNext("WriteFile", ERROR_NO_DATA, 0, 1);
  EXPECT_EQ(Send("y"), "y");
  // Any other write failure is not a broken pipe: no new connection.
  winplat::FailNext("WriteFile", ERROR_ACCESS_DENIED, 0, 1);
  Send("z", 16, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);
  EXPECT_EQ(Send("in step"), "in step");
}

TEST_P(EitherBrokerTest, OtherMachineOverTcp) {
  // The loopback address is not treated as this machine's name, so the session uses TCP although
  // both ends are on one machine.
  Open(u"127.0.0.1");
  EXPECT_EQ(session_->socketMode, 1u);
  EXPECT_EQ(std::u16string(session_->machineName), u"127.0.0.1");
  for (const char* spec : {"#1", "#2072", "#4096"}) EXPECT_EQ(Send(Spec(spec)), Spec(spec)) << spec;
  // The server sees the address of the TCP peer, which the broker puts into the header.
  EXPECT_EQ(Send("addr"), "127.0.0.1");
  EXPECT_EQ(Send("big:1036", 524), Pattern(524));
  EXPECT_EQ(Send("abc"), "abc");
  EXPECT_TRUE(RtouPostMessage(session_, "p", 1));
  BOOL ok = TRUE;
  POU_SESSION_INFO unknown = RtouOpenSessionByAddrW(u"nobody", 1, u"127.0.0.1", nullptr);
  ASSERT_NE(unknown, nullptr);
  char reply[8];
  DWORD got = 0;
  // The connection to the broker works, so the error is the one the broker reports for the missing
  // server; NoServer() gives it for each kind.
  ok = RtouSendMessage(unknown, "x", 1, reply, sizeof(reply), &got);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), NoServer());
  EXPECT_TRUE(RtouCloseSession(unknown));
}

TEST_F(SessionTest, ThisComputersNameInAnyCaseIsThisMachine) {
  WCHAR name[64] = {};
  DWORD chars = 64;
  ASSERT_TRUE(GetComputerNameW(name, &chars));
  std::u16string lower(name);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  Open(lower.c_str());
  // Socket mode 0 and an empty machine name mark a session over the local pipe.
  EXPECT_EQ(session_->socketMode, 0u);
  EXPECT_EQ(session_->machineName[0], 0);
  EXPECT_EQ(Send("here"), "here");
  EXPECT_TRUE(CouIsLocalMachineName(nullptr));
  EXPECT_TRUE(CouIsLocalMachineName(u""));
  EXPECT_FALSE(CouIsLocalMachineName(u"."));
}

TEST_F(SessionTest, PrintJobSessionNeedsItsPrinter) {
  EXPECT_EQ(RtouOpenSessionW(u"echo", 1, nullptr, 1), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM3);
  EXPECT_EQ(RtouOpenSessionW(u"echo", 1, u"No Such Printer", 1), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_OPEN_PRINTER);
  std::u16string tooLong(65, u's');
  // Both the name and the printer are wrong here; the error for parameter 1 shows that the name is
  // checked before the printer is opened.
  EXPECT_EQ(RtouOpenSessionW(tooLong.c_str(), 1, u"No Such Printer", 1), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM1);
}

// A job's machine comes as "\\NAME": a job printed on this machine gives a pipe session, in the job
// user's name.
TEST_F(SessionTest, PrintJobSessionGoesToTheJobsMachine) {
  std::u16string printer = testkit::create_test_printer(u"OU Session Printer");
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(printer.data(), &h, nullptr));
  DOC_INFO_1W doc{};
  doc.pDocName = const_cast<LPWSTR>(u"label");
  // The document stays open until EndDocPrinter below, so the job is still there to be looked up
  // when the session is opened.
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  StartEchoServer("echo");
  session_ = RtouOpenSessionW(u"echo", 1, printer.c_str(), job);
  ASSERT_NE(session_, nullptr) << RtouGetLastError();
  ASSERT_NE(session_->job, nullptr);
  EXPECT_EQ(session_->jobId, job);
  EXPECT_EQ(std::u16string(session_->userName), std::u16string(session_->job->pUserName));
  EXPECT_EQ(session_->machineName[0], 0);
  EXPECT_EQ(session_->socketMode, 0u);
  EXPECT_EQ(Send("for the job"), "for the job");
  // An id that this printer has not given out: the printer opens, but the job cannot be read.
  EXPECT_FALSE(RtouOpenSessionW(u"echo", 1, printer.c_str(), job + 100));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_GET_JOB);
  EndDocPrinter(h);
  ClosePrinter(h);
}

TEST(PrinterManagerEntries, AllReportNotSupported) {
  struct Case {
    const char* name;
    // A lambda converts to this pointer type only if it returns exactly DWORD_PTR, so a row whose
    // entry point returns another type does not compile.
    DWORD_PTR (*call)();
  } cases[] = {
      {"CloseEvent", [] { return RtouPMCloseEvent(nullptr); }},
      {"ClosePrinterNotification", [] { return RtouPMClosePrinterNotification(nullptr); }},
      {"CloseServerShutdownEvent", [] { return RtouPMCloseServerShutdownEvent(nullptr); }},
      {"FreeJobInfo", [] { return RtouPMFreeJobInfo(nullptr); }},
      {"FreePrinterInfo", [] { return RtouPMFreePrinterInfo(nullptr); }},
      {"GetEventInfo", [] { return RtouPMGetEventInfo(nullptr, nullptr); }},
      {"GetJobInfoW", [] { return RtouPMGetJobInfoW(nullptr, nullptr, 0, nullptr); }},
      {"GetJobInfoA", [] { return RtouPMGetJobInfoA(nullptr, nullptr, 0, nullptr); }},
      {"GetPrinterIdW", [] { return RtouPMGetPrinterIdW(nullptr, nullptr); }},
      {"GetPrinterIdA", [] { return RtouPMGetPrinterIdA(nullptr, nullptr); }},
      {"GetPrinterInfoW", [] { return RtouPMGetPrinterInfoW(nullptr, nullptr, nullptr); }},
      {"GetPrinterInfoA", [] { return RtouPMGetPrinterInfoA(nullptr, nullptr, nullptr); }},
      {"GetPrinterNameW", [] { return RtouPMGetPrinterNameW(nullptr, nullptr, nullptr, 0); }},
      {"GetPrinterNameA", [] { return RtouPMGetPrinterNameA(nullptr, nullptr, nullptr, 0); }},
      {"InitServerW", [] { return RtouPMInitServerW(nullptr, nullptr); }},
      {"InitServerA", [] { return RtouPMInitServerA(nullptr, nullptr); }},
      {"OpenEventW", [] { return RtouPMOpenEventW(nullptr, nullptr); }},
      {"OpenEventA", [] { return RtouPMOpenEventA(nullptr, nullptr); }},
      {"OpenServerShutdownEventW", [] { return RtouPMOpenServerShutdownEventW(nullptr, nullptr); }},
      {"OpenServerShutdownEventA", [] { return RtouPMOpenServerShutdownEventA(nullptr, nullptr); }},
      {"OpenSessionByAddrW", [] { return RtouPMOpenSessionByAddrW(nullptr, nullptr, nullptr); }},
      {"OpenSessionByAddrA", [] { return RtouPMOpenSessionByAddrA(nullptr, nullptr, nullptr); }},
      {"SetPrinterNotificationCallbackW",
       [] { return RtouPMSetPrinterNotificationCallbackW(nullptr, nullptr, nullptr); }},
      {"SetPrinterNotificationCallbackA",
       [] { return RtouPMSetPrinterNotificationCallbackA(nullptr, nullptr, nullptr); }},
  };
  // Guards the table itself: a row that is dropped or added has to be accounted for here.
  EXPECT_EQ(std::size(cases), 24u);
  for (const Case& c : cases) {
    // Cleared first, so that the error left by the previous row cannot pass for this one's.
    CouSetLastError(0);
    EXPECT_EQ(c.call(), 0u) << c.name;
    EXPECT_EQ(RtouGetLastError(), OU_ERR_PM_NOT_SUPPORTED) << c.name;
  }
}

}  // namespace
