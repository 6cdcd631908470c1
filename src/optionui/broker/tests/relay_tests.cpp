// Sessions through the real broker (running as the service) to an echo server in another process, on
// this machine through the broker pipe and "from another machine" over TCP to 127.0.0.1.
#include <gtest/gtest.h>

#include <vector>

#include "broker_fixture.h"
#include "optionui/runtime/ou_session.h"
#include "testkit/files.h"

namespace brokertest {
namespace {

struct Transport {
  const char* label;
  const WCHAR* machine;  // nullptr: this machine
  const char* address;   // what the server reads as the client address
};

constexpr Transport kTransports[] = {
    {"pipe", nullptr, "err:20481"},
    {"tcp", u"127.0.0.1", "127.0.0.1"},
};

void PrintTo(const Transport& t, std::ostream* os) { *os << t.label; }

class Relay : public BrokerTest, public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerService();
    StartEcho("echo");
  }
  POU_SESSION_INFO Open(const WCHAR* server, DWORD flags = 1) {
    return RtouOpenSessionByAddrW(server, flags, GetParam().machine, u"User");
  }
};

std::string Send(POU_SESSION_INFO session, const std::string& payload, DWORD capacity, BOOL& ok) {
  std::vector<BYTE> reply(capacity ? capacity : 1);
  DWORD length = 0;
  ok = RtouSendMessage(session, payload.data(), static_cast<DWORD>(payload.size()), reply.data(), capacity, &length);
  return ok ? std::string(reinterpret_cast<const char*>(reply.data()), length) : std::string();
}

TEST_P(Relay, ExchangesStayInStepOnOneSession) {
  struct Case {
    std::string payload;
    DWORD capacity;
    std::string reply;
  };
  const Case cases[] = {
      {Pattern(1), 4096, Pattern(1)},
      {Pattern(2072, 3), 4096, Pattern(2072, 3)},
      {Pattern(4096, 5), 4096, Pattern(4096, 5)},
      {"big:1036", 524, Pattern(1036, 7).substr(0, 524)},  // cut at the capacity
      {"ping", 1036, "ping"},                              // the next reply is its own
      {"addr", 64, GetParam().address},
  };
  POU_SESSION_INFO session = Open(u"echo");
  ASSERT_NE(session, nullptr) << RtouGetLastError();
  for (const Case& c : cases) {
    BOOL ok = FALSE;
    std::string reply = Send(session, c.payload, c.capacity, ok);
    EXPECT_TRUE(ok) << c.payload.substr(0, 16) << ": " << RtouGetLastError();
    EXPECT_EQ(reply, c.reply) << c.payload.substr(0, 16);
  }
  EXPECT_TRUE(RtouCloseSession(session));
}

TEST_P(Relay, PostedRequestReachesTheServer) {
  POU_SESSION_INFO session = Open(u"echo");
  ASSERT_NE(session, nullptr);
  HANDLE posted = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Posted");
  std::string payload = "post:" + Pattern(300, 9);
  EXPECT_TRUE(RtouPostMessage(session, payload.data(), static_cast<DWORD>(payload.size()))) << RtouGetLastError();
  ASSERT_EQ(WaitForSingleObject(posted, kProcessWaitMs), WAIT_OBJECT_0);
  auto kept = testkit::read_file(u"C:\\posted.bin");
  ASSERT_TRUE(kept);
  EXPECT_EQ(std::string(kept->begin(), kept->end()), payload);
  BOOL ok = FALSE;
  EXPECT_EQ(Send(session, "after", 16, ok), "after");
  CloseHandle(posted);
  RtouCloseSession(session);
}

TEST_P(Relay, TimeOutOfTheServerComesBackAsLastError) {
  POU_SESSION_INFO session = Open(u"echo", 5);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(RtouSetTimeout(session, 1000));
  BOOL ok = TRUE;
  Send(session, "slow", 64, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), 16386u);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Release");
  SetEvent(release);
  EXPECT_EQ(Send(session, "ping", 16, ok), "ping");
  CloseHandle(release);
  RtouCloseSession(session);
}

TEST_P(Relay, UnknownServerNameFailsWithTheBrokersStatus) {
  POU_SESSION_INFO session = Open(u"nobody");
  ASSERT_NE(session, nullptr) << RtouGetLastError();
  BOOL ok = TRUE;
  Send(session, "ping", 16, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(RtouGetLastError(), 12289u);
  RtouCloseSession(session);
}

INSTANTIATE_TEST_SUITE_P(Broker, Relay, ::testing::ValuesIn(kTransports),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace brokertest
