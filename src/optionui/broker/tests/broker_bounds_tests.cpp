// Peers that hold connections, trickle, park requests or never answer: the broker keeps serving the
// others, answers what it was sent in turn, and stops within a bound whatever its peers do.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <winsvc.h>

#include <cstring>
#include <thread>

#include "broker_fixture.h"
#include "optionui/runtime/ou_session.h"
#include "optionui/runtime/ou_sock.h"

namespace brokertest {
namespace {

constexpr DWORD kNoAnswer = 16386;
constexpr DWORD kStopping = 16391;
constexpr WCHAR kHeld[] = u"Global\\BrokerTest.PipesHeld";
constexpr WCHAR kLeave[] = u"Global\\BrokerTest.Leave";

std::vector<BYTE> Framed(const std::vector<BYTE>& request) {
  std::vector<BYTE> frame(sizeof(OU_SOCK_MSG_HEADER));
  DWORD words[3] = {OU_SOCK_MAGIC, sizeof(OU_SOCK_MSG_HEADER), static_cast<DWORD>(request.size())};
  std::memcpy(frame.data(), words, sizeof(words));
  frame.insert(frame.end(), request.begin(), request.end());
  return frame;
}

// A reply that never comes fails the receive instead of hanging the test.
SOCKET TcpConnect() {
  SOCKET s = CouSockConnectToServer(u"127.0.0.1", OU_SOCK_PORT);
  DWORD ms = 30000;
  if (s != INVALID_SOCKET) setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
  return s;
}

bool SendBytes(SOCKET s, const std::vector<BYTE>& bytes) {
  return send(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0) ==
         static_cast<int>(bytes.size());
}

std::vector<BYTE> TcpReply(SOCKET s) {
  std::vector<BYTE> answer(2 * OU_MAX_REQUEST);
  DWORD got = 0;
  if (!CouSockRecv(s, answer.data(), static_cast<DWORD>(answer.size()), &got)) return {};
  answer.resize(got);
  return answer;
}

std::vector<BYTE> Timed(std::vector<BYTE> request, DWORD milliseconds) {
  DWORD flags = 1 | OU_MSG_FLAG_TIMEOUT;
  std::memcpy(request.data() + offsetof(OU_MSG_HEADER, flags), &flags, sizeof(flags));
  std::memcpy(request.data() + offsetof(OU_MSG_HEADER, timeout), &milliseconds, sizeof(milliseconds));
  return request;
}

// args: count. Opens that many connections to the broker pipe and sends nothing on them.
TESTKIT_CHILD(hold_broker_pipes) {
  std::vector<HANDLE> pipes;
  for (int i = 0; i < std::stoi(args[0]); ++i) {
    HANDLE pipe = CouConnectToServer(nullptr, kBrokerPipe);
    if (pipe == INVALID_HANDLE_VALUE) return 10;
    pipes.push_back(pipe);
  }
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, kHeld);
  HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, kLeave);
  SetEvent(held);
  DWORD waited = WaitForSingleObject(leave, kProcessWaitMs);
  for (HANDLE p : pipes) CloseHandle(p);
  CloseHandle(held);
  CloseHandle(leave);
  return waited == WAIT_OBJECT_0 ? 0 : 11;
}

// A registrant that takes its private pipe's connections and never reads a request.
class SilentServer {
 public:
  static constexpr int kInstances = 4;
  bool Register(const std::u16string& name) {
    auto reply = PipeExchange(Request(OU_MSG_CMD_REGISTER, name));
    if (StatusOf(reply) != 0) return false;
    std::u16string pipe(reinterpret_cast<const WCHAR*>(reply.data() + offsetof(OU_SERVER_REGISTER_RESPONSE, name)));
    std::u16string path = u"\\\\.\\pipe\\" + pipe;
    for (Instance& in : instances_) {
      in.pipe = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, kInstances, 4920, 4920, 0,
                                 nullptr);
      if (in.pipe == INVALID_HANDLE_VALUE) return false;
      in.connect.hEvent = in.event;
      if (ConnectNamedPipe(in.pipe, &in.connect)) continue;
      if (GetLastError() != ERROR_IO_PENDING && GetLastError() != ERROR_PIPE_CONNECTED) return false;
    }
    return true;
  }

 private:
  struct Instance {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED connect{};
    ~Instance() {
      if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
      CloseHandle(event);
    }
  };
  Instance instances_[kInstances];
};

class BrokerBounds : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerConsole();
    StartEcho("echo");
  }
};

TEST_F(BrokerBounds, IdleAndTricklingTcpPeersLeaveRoomForAClient) {
  std::vector<SOCKET> held;
  std::vector<BYTE> part = Framed(Request(OU_MSG_CMD_MESSAGE, u"echo", "never finished", 64));
  part.resize(100);
  for (int i = 0; i < 80; ++i) {
    held.push_back(TcpConnect());
    ASSERT_NE(held.back(), INVALID_SOCKET) << i;
    if (i % 2) {
      EXPECT_TRUE(SendBytes(held.back(), part)) << i;
    }
  }
  EXPECT_EQ(PayloadOf(TcpExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", "served", 64))), "served");
  EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", "served", 64))), "served");
  for (SOCKET s : held) closesocket(s);
}

TEST_F(BrokerBounds, IdlePipeClientsOfOneProcessLeaveRoomForAnother) {
  HANDLE pipesHeld = CreateEventW(nullptr, TRUE, FALSE, kHeld);
  HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, kLeave);
  testkit::ChildProcess holder = testkit::start_child("hold_broker_pipes", {"63"});
  ASSERT_EQ(WaitForSingleObject(pipesHeld, kProcessWaitMs), WAIT_OBJECT_0);
  EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", "served", 64))), "served");
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(u"echo", 1, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  char reply[16];
  DWORD length = 0;
  EXPECT_TRUE(RtouSendMessage(session, "session", 7, reply, sizeof(reply), &length)) << RtouGetLastError();
  EXPECT_EQ(std::string(reply, length), "session");
  RtouCloseSession(session);
  SetEvent(leave);
  EXPECT_EQ(holder.wait(), 0);
  CloseHandle(pipesHeld);
  CloseHandle(leave);
}

TEST_F(BrokerBounds, TwoRequestsInOneTcpWriteAreAnsweredInTurn) {
  SOCKET s = TcpConnect();
  ASSERT_NE(s, INVALID_SOCKET);
  std::vector<BYTE> both = Framed(Request(OU_MSG_CMD_MESSAGE, u"echo", "one", 64));
  std::vector<BYTE> second = Framed(Request(OU_MSG_CMD_MESSAGE, u"echo", "two", 64));
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_TRUE(SendBytes(s, both));
  EXPECT_EQ(PayloadOf(TcpReply(s)), "one");
  EXPECT_EQ(PayloadOf(TcpReply(s)), "two");
  closesocket(s);
}

// Each session keeps its broker connection; none of them keeps one of the server's eight workers.
TEST_F(BrokerBounds, EightIdleSessionsThenANinthIsServed) {
  std::vector<POU_SESSION_INFO> sessions;
  char reply[16];
  DWORD length = 0;
  for (int i = 0; i < 9; ++i) {
    sessions.push_back(RtouOpenSessionByAddrW(u"echo", 1, nullptr, nullptr));
    ASSERT_NE(sessions.back(), nullptr);
    std::string text = "s" + std::to_string(i);
    EXPECT_TRUE(RtouSendMessage(sessions.back(), text.data(), static_cast<DWORD>(text.size()), reply, sizeof(reply),
                                &length))
        << i << ": " << RtouGetLastError();
    EXPECT_EQ(std::string(reply, length), text);
  }
  EXPECT_TRUE(RtouSendMessage(sessions[0], "again", 5, reply, sizeof(reply), &length)) << RtouGetLastError();
  for (POU_SESSION_INFO s : sessions) RtouCloseSession(s);
}

// The server ends the broker's kept connection at its idle deadline; the next request opens another.
TEST_F(BrokerBounds, AKeptConnectionTheServerEndedIsReplaced) {
  StartEcho("brisk", true);
  auto request = Request(OU_MSG_CMD_MESSAGE, u"brisk", "first", 64);
  EXPECT_EQ(PayloadOf(PipeExchange(request)), "first");
  Sleep(2 * OU_PIPE_IDLE_DEADLINE_MS / 100);
  EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"brisk", "second", 64))), "second");
}

TEST_F(BrokerBounds, ASilentServerIsWaitedForItsTimeOutAndAMarginOnly) {
  SilentServer silent;
  ASSERT_TRUE(silent.Register(u"silent"));
  auto request = Timed(Request(OU_MSG_CMD_MESSAGE, u"silent", "hello?", 64), 1000);
  EXPECT_EQ(StatusOf(PipeExchange(request)), kNoAnswer);
  EXPECT_EQ(StatusOf(TcpExchange(request)), kNoAnswer);
  EXPECT_EQ(PayloadOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"echo", "others", 64))), "others");
}

class BrokerServiceStop : public BrokerTest {};

// Requests parked at a server that does not answer, a registrant that never reads, clients that send
// nothing: the service still reaches STOPPED, and every waiting client gets an answer or a closed
// connection.
TEST_F(BrokerServiceStop, StopsWithinABoundWhateverPeersDo) {
  StartBrokerService();
  int stuck = StartEcho("stuck");
  SilentServer silent;
  ASSERT_TRUE(silent.Register(u"silent"));
  HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.SlowArrived");
  std::vector<std::thread> waiting;
  std::vector<DWORD> statuses(3, 0);
  waiting.emplace_back([&] { statuses[0] = StatusOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"stuck", "slow", 64))); });
  ASSERT_EQ(WaitForSingleObject(arrived, kProcessWaitMs), WAIT_OBJECT_0);
  waiting.emplace_back([&] { statuses[1] = StatusOf(TcpExchange(Request(OU_MSG_CMD_MESSAGE, u"silent", "x", 64))); });
  waiting.emplace_back([&] { statuses[2] = StatusOf(PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"silent", "y", 64))); });
  HANDLE idlePipe = CouConnectToServer(nullptr, kBrokerPipe);
  SOCKET idleTcp = TcpConnect();
  Sleep(500);  // the requests are at the servers
  EXPECT_TRUE(StopBrokerService());
  for (std::thread& t : waiting) t.join();
  KillEcho(stuck);  // with the broker gone it could not unregister
  for (DWORD status : statuses) EXPECT_TRUE(status == kStopping || status == 0xDEADDEADu) << status;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Release");
  SetEvent(release);
  CloseHandle(release);
  CloseHandle(arrived);
  if (idlePipe != INVALID_HANDLE_VALUE) CloseHandle(idlePipe);
  if (idleTcp != INVALID_SOCKET) closesocket(idleTcp);
}

}  // namespace
}  // namespace brokertest
