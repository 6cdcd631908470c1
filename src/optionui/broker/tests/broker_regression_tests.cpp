// The broker's own rules, sent as raw requests to the broker started outside the service manager:
// names held by live registrants, unregistering only by the registrant, origin fields written by the
// broker, replies cut to what the client allowed, TCP limited to messages, and bad requests answered.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstring>
#include <thread>

#include "broker_fixture.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"

namespace brokertest {
namespace {

constexpr DWORD kNoServer = 12289;
constexpr DWORD kBadHeader = 12296;
constexpr DWORD kUnknownCommand = 4105;
constexpr DWORD kDenied = ERROR_ACCESS_DENIED;
constexpr DWORD kNameTaken = ERROR_ALREADY_EXISTS;
constexpr DWORD kBadName = ERROR_INVALID_NAME;

class BrokerRules : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerConsole();
  }
};

void Forge(std::vector<BYTE>& request) {
  sockaddr_in forged{};
  forged.sin_family = AF_INET;
  forged.sin_addr.s_addr = htonl(0x0A010203);
  std::memcpy(request.data() + offsetof(OU_MSG_HEADER, clientAddress), &forged, sizeof(forged));
  DWORD length = sizeof(forged);
  std::memcpy(request.data() + offsetof(OU_MSG_HEADER, clientAddressLength), &length, sizeof(length));
}

TEST_F(BrokerRules, NameOfALiveRegistrantIsRefusedAndFreedWhenItDies) {
  int pid = StartEcho("held");
  EXPECT_EQ(RtouInitServerW(u"held"), nullptr);
  EXPECT_EQ(RtouGetLastError(), kNameTaken);
  KillEcho(pid);
  POU_SERVER_INFO server = RtouInitServerW(u"held");
  EXPECT_NE(server, nullptr) << RtouGetLastError();
  if (server) {
    EXPECT_TRUE(RtouCloseServer(server));
  }
}

TEST_F(BrokerRules, OnlyTheRegistrantUnregisters) {
  int pid = StartEcho("mine");
  auto request = Request(OU_MSG_CMD_UNREGISTER, u"mine");
  DWORD claimed = static_cast<DWORD>(pid);  // the registrant's pid in the header proves nothing
  std::memcpy(request.data() + offsetof(OU_MSG_HEADER, processId), &claimed, sizeof(claimed));
  EXPECT_EQ(StatusOf(PipeExchange(request)), kDenied);
  auto reply = PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"mine", "still", 64));
  EXPECT_EQ(StatusOf(reply), 0u);
  EXPECT_EQ(PayloadOf(reply), "still");
  EXPECT_EQ(StatusOf(PipeExchange(Request(OU_MSG_CMD_UNREGISTER, u"nobody"))), kNoServer);
}

TEST_F(BrokerRules, OriginFieldsAreTheBrokersToWrite) {
  StartEcho("echo");
  auto request = Request(OU_MSG_CMD_MESSAGE, u"echo", "addr", 64);
  Forge(request);
  EXPECT_EQ(PayloadOf(PipeExchange(request)), "err:20481");
  EXPECT_EQ(PayloadOf(TcpExchange(request)), "127.0.0.1");
}

TEST_F(BrokerRules, RelayedRepliesAreCutToWhatTheClientAllowed) {
  StartEcho("echo");
  struct Case {
    std::string payload;
    DWORD capacity;
    bool post;
    size_t length;
  };
  const Case cases[] = {
      {"big:1036", 524, false, kReplyHeader + 524},
      {"big:100", 524, false, kReplyHeader + 100},
      {"big:4384", 4096, false, kReplyHeader + 4096},
      {"posted", 4096, true, kReplyHeader},
  };
  for (const Case& c : cases) {
    auto request = Request(OU_MSG_CMD_MESSAGE, u"echo", c.payload, c.capacity, c.post);
    for (auto exchange : {PipeExchange, TcpExchange}) {
      auto reply = exchange(request);
      EXPECT_EQ(StatusOf(reply), 0u) << c.payload;
      EXPECT_EQ(reply.size(), c.length) << c.payload;
    }
  }
}

TEST_F(BrokerRules, CommandsAnsweredWithTheirStatus) {
  StartEcho("echo");
  std::vector<BYTE> unterminated = Request(OU_MSG_CMD_REGISTER, u"");
  for (size_t i = 0; i < OU_SERVER_NAME_CHARS; ++i)
    std::memcpy(unterminated.data() + offsetof(OU_MSG_HEADER, serverName) + 2 * i, u"x", 2);
  std::vector<BYTE> badMagic = Request(OU_MSG_CMD_MESSAGE, u"echo", "ping", 64);
  badMagic[0] ^= 1;
  std::vector<BYTE> badEnd = Request(OU_MSG_CMD_MESSAGE, u"echo", "ping", 64);
  badEnd[offsetof(OU_MSG_HEADER, endMagic)] ^= 1;
  std::vector<BYTE> shortFrame = Request(OU_MSG_CMD_MESSAGE, u"echo", "ping", 64);
  shortFrame.resize(100);
  struct Case {
    const char* what;
    std::vector<BYTE> request;
    DWORD pipeStatus;
    DWORD tcpStatus;
  };
  const Case cases[] = {
      {"register over TCP", Request(OU_MSG_CMD_REGISTER, u"remote"), 0, kDenied},
      {"unregister over TCP", Request(OU_MSG_CMD_UNREGISTER, u"echo"), kDenied, kDenied},
      {"procedure over TCP", Request(OU_MSG_CMD_SERVER_PROC, u""), kUnknownCommand, kDenied},
      {"unknown command", Request(9, u"echo"), kUnknownCommand, kDenied},
      {"empty name", Request(OU_MSG_CMD_REGISTER, u""), kBadName, kDenied},
      {"unterminated name", unterminated, kBadName, kDenied},
      {"message to nobody", Request(OU_MSG_CMD_MESSAGE, u"nobody", "ping", 64), kNoServer, kNoServer},
      {"bad magic", badMagic, kBadHeader, kBadHeader},
      {"bad end magic", badEnd, kBadHeader, kBadHeader},
      {"short request", shortFrame, kBadHeader, kBadHeader},
  };
  for (const Case& c : cases) {
    auto pipeReply = PipeExchange(c.request);
    EXPECT_EQ(pipeReply.size(), kReplyHeader) << c.what;
    EXPECT_EQ(StatusOf(pipeReply), c.pipeStatus) << c.what;
    EXPECT_EQ(StatusOf(TcpExchange(c.request)), c.tcpStatus) << c.what;
  }
  EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", "alive", 64))), "alive");
}

TEST_F(BrokerRules, ServerProcedures) {
  StartEcho("echo");
  struct Case {
    DWORD code;
    DWORD result;
  };
  const Case cases[] = {{1, 0x0100}, {2, 1}, {0, kUnknownCommand}, {77, kUnknownCommand}};
  for (const Case& c : cases) EXPECT_EQ(CouCallServerProcEx(c.code), c.result) << c.code;
}

// A server answers one request at a time; the broker must not: another server stays reachable.
TEST_F(BrokerRules, AServerThatDoesNotAnswerStallsNobodyElse) {
  StartEcho("echo");
  StartEcho("stuck");
  HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.SlowArrived");
  std::thread waiting([] {
    auto reply = PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"stuck", "slow", 64));
    EXPECT_EQ(PayloadOf(reply), "re:slow");
  });
  EXPECT_EQ(WaitForSingleObject(arrived, kProcessWaitMs), WAIT_OBJECT_0);
  CloseHandle(arrived);
  for (int i = 0; i < 3; ++i) {
    std::string text = "quick" + std::to_string(i);
    EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", text, 64))), text);
    EXPECT_EQ(PayloadOf(TcpExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", text, 64))), text);
  }
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Release");
  SetEvent(release);
  waiting.join();
  CloseHandle(release);
}

}  // namespace
}  // namespace brokertest
