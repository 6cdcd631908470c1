/*
 * Runs the socket transport over real loopback connections, from both ends. One fixture starts a
 * listener on its own thread and records what reaches the callback in served_; its tests connect,
 * send whole, split or damaged frames, and compare the replies with the record. The other fixture
 * plays the server itself and feeds chosen bytes to CouSockRecv. A test that needs the loop calls
 * Start first; teardown signals stop_, waits for the loop and only then destroys the listener.
 * Deadline tests move or speed up the clock through winplat instead of waiting.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>
#include <vector>

#include "optionui/runtime/ou_sock.h"
#include "pipe_fixture.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "winplat/clock_control.h"

namespace {

constexpr DWORD kPort = OU_SOCK_PORT;
constexpr DWORD kLargest = 4920;

// The length word is taken as given, not derived from the body, so a case can announce 10 bytes
// and carry 5. The words are copied in the machine's byte order, little-endian on Windows.
std::vector<char> Frame(uint32_t magic, uint32_t headerSize, uint32_t length, const std::string& body) {
  std::vector<char> f(12);
  uint32_t words[3] = {magic, headerSize, length};
  std::memcpy(f.data(), words, 12);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// True only when one send call took every byte. An empty vector gives 0 == 0 and counts as sent,
// which the case that sends nothing relies on.
bool SendRaw(SOCKET s, const std::vector<char>& bytes) {
  return send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size());
}

// One framed request and its framed reply.
bool Exchange(SOCKET s, const std::string& request, std::string* reply) {
  std::vector<char> message(sizeof(OU_SOCK_MSG_HEADER) + request.size());
  std::memcpy(message.data() + sizeof(OU_SOCK_MSG_HEADER), request.data(), request.size());
  auto* header = reinterpret_cast<POU_SOCK_MSG_HEADER>(message.data());
  if (!CouSockSend(s, header, header + 1, static_cast<DWORD>(request.size()))) return false;
  std::vector<char> buffer(16384);
  DWORD got = 0;
  if (!CouSockRecv(s, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) return false;
  if (reply) reply->assign(buffer.data(), got);
  return true;
}

void Close(SOCKET s) {
  shutdown(s, SD_BOTH);
  closesocket(s);
}

// args: host, request; exit 0 when the reply is "re:" + request.
TESTKIT_CHILD(sock_exchange) {
  std::u16string host(args[0].begin(), args[0].end());
  SOCKET s = CouSockConnectToServer(host.c_str(), kPort);
  if (s == INVALID_SOCKET) return 10;
  std::string reply;
  if (!Exchange(s, args[1], &reply)) return 11;
  Close(s);
  return reply == "re:" + args[1] ? 0 : 12;
}

// A reply that never comes fails the receive instead of hanging the test.
SOCKET Bounded(SOCKET s) {
  DWORD ms = 30000;
  if (s != INVALID_SOCKET) setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
  return s;
}

// Owns the listener, its loop thread and the stop event. served_ is handed to the callback by
// address, so it must outlive the loop; TearDown joins the thread before the members go.
class SockListener : public testkit::MachineTest {
 protected:
  void Start(DWORD maxPayload = kLargest) {
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = CouSockListenerInit(kPort, maxPayload, stop_, outest::RecordingCallback, &served_);
    ASSERT_NE(listener_, nullptr);
    loop_ = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD { return CouSockListenerWaitProc(static_cast<POU_SOCK_LISTENER>(p)); }, listener_,
        0, nullptr);
    ASSERT_NE(loop_, nullptr);
  }
  void TearDown() override {
    // Order matters: the loop uses both the listener and stop_, so it must have ended before
    // either goes. A test that never called Start, or has joined the loop itself, arrives with a
    // null loop_ and skips the wait.
    if (loop_) {
      SetEvent(stop_);
      WaitForSingleObject(loop_, INFINITE);
      DWORD result = 0;
      GetExitCodeThread(loop_, &result);
      EXPECT_EQ(result, static_cast<DWORD>(TRUE));
      CloseHandle(loop_);
    }
    CouSockListenerDestroy(listener_);
    if (stop_) CloseHandle(stop_);
    testkit::MachineTest::TearDown();
  }
  SOCKET Connect(LPCWSTR host = u"127.0.0.1") {
    SOCKET s = CouSockConnectToServer(host, kPort);
    EXPECT_NE(s, INVALID_SOCKET);
    return Bounded(s);
  }
  DWORD ListeningSlots() const {
    DWORD n = 0;
    for (const OU_SOCK_SLOT& s : listener_->slots) n += s.listening && s.socket != INVALID_SOCKET;
    return n;
  }
  // Looks for an accepted connection with bytes in its slot, the proof that the listener, not just
  // the network stack, has taken part of a frame.
  bool PartFrameReceived() const {
    for (const OU_SOCK_SLOT& s : listener_->slots)
      if (!s.listening && s.socket != INVALID_SOCKET && s.received > 0) return true;
    return false;
  }
  // The server ended the connection: the next receive sees its close.
  static bool ClosedByServer(SOCKET s) {
    char byte;
    // Only an orderly close gives 0; a received byte gives 1, a reset or the timeout set by
    // Bounded gives SOCKET_ERROR, and both fail the check.
    return recv(s, &byte, 1, 0) == 0;
  }

  outest::Served served_;
  HANDLE stop_ = nullptr;
  POU_SOCK_LISTENER listener_ = nullptr;
  HANDLE loop_ = nullptr;
};

TEST_F(SockListener, LargestPayloadPassesOneByteMoreCloses) {
  Start();
  SOCKET s = Connect();
  std::string reply;
  ASSERT_TRUE(Exchange(s, std::string(kLargest, 'q'), &reply));
  EXPECT_EQ(reply.size(), kLargest);  // "re:" + request, cut at the room
  EXPECT_EQ(served_.rooms.at(0), kLargest);
  Close(s);

  s = Connect();
  // The header announces 4921 bytes, one over the limit given to Start. The count still at 1 below
  // shows the frame never reached the callback.
  ASSERT_TRUE(SendRaw(s, Frame(OU_SOCK_MAGIC, 12, kLargest + 1, std::string(kLargest + 1, 'q'))));
  EXPECT_TRUE(ClosedByServer(s));
  Close(s);
  EXPECT_EQ(served_.count(), 1u);
}

TEST_F(SockListener, FrameSentByteByByteIsOneRequest) {
  Start();
  SOCKET s = Connect();
  BOOL noDelay = TRUE;
  // Without Nagle's delay the 23 single-byte sends (12 of header, 11 of text) are not held back
  // and gathered, so the listener has to assemble the frame from pieces.
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
  std::vector<char> frame = Frame(OU_SOCK_MAGIC, 12, 11, "piece by pc");
  for (char byte : frame) ASSERT_EQ(send(s, &byte, 1, 0), 1);
  std::vector<char> buffer(64);
  DWORD got = 0;
  ASSERT_TRUE(CouSockRecv(s, buffer.data(), 64, &got));
  EXPECT_EQ(std::string(buffer.data(), got), "re:piece by pc");
  ASSERT_EQ(served_.count(), 1u);
  EXPECT_EQ(served_.requests[0], "piece by pc");
  std::string reply;
  ASSERT_TRUE(Exchange(s, "again", &reply));  // the connection takes the next request
  EXPECT_EQ(reply, "re:again");
  Close(s);
}

TEST_F(SockListener, ServesIPv4AndIPv6FromAnotherProcess) {
  Start();
  ASSERT_EQ(ListeningSlots(), 2u);
  EXPECT_EQ(testkit::run_child("sock_exchange", {"127.0.0.1", "four"}), 0);
  // run_child returns the exit code, so the first child has ended before this one starts, and
  // served_.clients follows the order of expected: IPv4, then IPv6.
  EXPECT_EQ(testkit::run_child("sock_exchange", {"::1", "six"}), 0);
  ASSERT_EQ(served_.count(), 2u);
  struct Expected {
    WORD family;
    DWORD length;
  } expected[] = {{AF_INET, sizeof(SOCKADDR_IN)}, {AF_INET6, sizeof(SOCKADDR_IN6)}};
  for (int i = 0; i < 2; ++i) {
    const OU_PIPE_CLINENT_INFO& c = served_.clients[i];
    EXPECT_EQ(c.socketFlag, 1u);
    EXPECT_EQ(c.addressLength, expected[i].length);
    WORD family = 0;
    std::memcpy(&family, c.address, sizeof(family));
    EXPECT_EQ(family, expected[i].family);
  }
}

// A client socket bound to `source` (any 127.x address is this machine's), connected to the listener.
SOCKET ConnectFrom(const char* source) {
  // Binding before connecting fixes the address the listener sees as the peer. from.sin_port stays
  // 0, so the system picks a free port and many sockets can share one source address.
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kPort);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return Bounded(s);
}

// The server ended the connection within the bound: the socket turns readable and reads its close.
bool ClosedWithin(SOCKET s, LONG seconds = 30) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval wait{seconds, 0};
  // Windows ignores the first argument of select. A timeout gives 0 and an error SOCKET_ERROR, so
  // only a readable socket goes on to recv, which then does not block.
  if (select(0, &readable, nullptr, nullptr, &wait) != 1) return false;
  char byte;
  return recv(s, &byte, 1, 0) == 0;
}

// One peer address holds a share of the slots: its next connection takes the place of its own longest
// waiting one. With every slot taken, a newcomer takes the place of the longest waiting of all.
TEST_F(SockListener, ANewcomerTakesThePlaceOfTheLongestWaiting) {
  Start();
  std::vector<SOCKET> own;
  // Fills the share of one address. Each connection completes an exchange before the next is made,
  // so own[0] has been waiting longest.
  for (DWORD i = 0; i < OU_SOCK_CONNECTIONS_PER_PEER; ++i) {
    own.push_back(ConnectFrom("127.0.0.2"));
    ASSERT_TRUE(Exchange(own.back(), "own", nullptr)) << i;
  }
  SOCKET extra = ConnectFrom("127.0.0.2");
  std::string reply;
  EXPECT_TRUE(Exchange(extra, "one more", &reply));
  EXPECT_EQ(reply, "re:one more");
  EXPECT_TRUE(ClosedWithin(own[0]));
  EXPECT_TRUE(Exchange(own[1], "still here", &reply));
  Close(extra);
  for (SOCKET s : own) Close(s);

  std::vector<SOCKET> all;
  const char* peers[] = {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
  for (DWORD i = 0; i < OU_SOCK_SLOTS - ListeningSlots(); ++i) {
    all.push_back(ConnectFrom(peers[i % 4]));
    ASSERT_TRUE(Exchange(all.back(), "fill", nullptr)) << i;
  }
  SOCKET newcomer = ConnectFrom("127.0.0.7");
  EXPECT_TRUE(Exchange(newcomer, "newcomer", &reply));
  EXPECT_EQ(reply, "re:newcomer");
  EXPECT_TRUE(ClosedWithin(all[0]));
  EXPECT_TRUE(Exchange(all[1], "still here", &reply));
  Close(newcomer);
  for (SOCKET s : all) Close(s);
}

TEST_F(SockListener, SecondRequestInOneWriteIsAnsweredInTurn) {
  Start();
  SOCKET s = Connect();
  std::vector<char> both = Frame(OU_SOCK_MAGIC, 12, 5, "first");
  std::vector<char> second = Frame(OU_SOCK_MAGIC, 12, 6, "second");
  both.insert(both.end(), second.begin(), second.end());
  // 12 + 5 and 12 + 6 bytes go out as 35 in one send, so the second frame can arrive along with
  // the first and must be kept until that one is answered.
  ASSERT_TRUE(SendRaw(s, both));
  std::vector<char> buffer(64);
  DWORD got = 0;
  ASSERT_TRUE(CouSockRecv(s, buffer.data(), 64, &got));
  EXPECT_EQ(std::string(buffer.data(), got), "re:first");
  ASSERT_TRUE(CouSockRecv(s, buffer.data(), 64, &got));
  EXPECT_EQ(std::string(buffer.data(), got), "re:second");
  std::vector<char> badBehind = Frame(OU_SOCK_MAGIC, 12, 5, "third");
  std::vector<char> bad = Frame(OU_SOCK_MAGIC, 12, 0, "");
  badBehind.insert(badBehind.end(), bad.begin(), bad.end());
  ASSERT_TRUE(SendRaw(s, badBehind));
  ASSERT_TRUE(CouSockRecv(s, buffer.data(), 64, &got));
  EXPECT_EQ(std::string(buffer.data(), got), "re:third");
  EXPECT_TRUE(ClosedWithin(s));  // the bad frame behind it ends the connection
  Close(s);
  EXPECT_EQ(served_.count(), 3u);
}

// Moves the clock on until the server has ended the connection (the listener may note the moment it
// began waiting just after the client saw its reply, so one move may land before it); a few tries.
bool ClosedOnceTheClockPasses(SOCKET s, ULONGLONG ms) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    // The moves add up, so after two tries the clock stands 2 * ms ahead; each failed try also
    // waits up to 5 seconds for the close.
    winplat::AdvanceClock(ms);
    if (ClosedWithin(s, 5)) return true;
  }
  return false;
}

// A frame must be whole soon after its first byte; a connection between requests may wait longer.
TEST_F(SockListener, WaitingPastItsDeadlineEndsAConnection) {
  Start();
  SOCKET idle = Connect();
  ASSERT_TRUE(Exchange(idle, "first", nullptr));
  SOCKET trickling = Connect();
  // Announces 100 bytes and carries 40, so 52 bytes arrive and the slot goes on waiting for the
  // other 60.
  std::vector<char> head = Frame(OU_SOCK_MAGIC, 12, 100, std::string(40, 't'));
  ASSERT_TRUE(SendRaw(trickling, head));
  // The frame's first bytes are in before the clock moves.
  for (int i = 0; i < 3000 && !PartFrameReceived(); ++i) Sleep(10);
  EXPECT_TRUE(ClosedOnceTheClockPasses(trickling, OU_SOCK_FRAME_DEADLINE_MS + 1000));
  std::string reply;
  EXPECT_TRUE(Exchange(idle, "second", &reply));
  EXPECT_EQ(reply, "re:second");
  EXPECT_TRUE(ClosedOnceTheClockPasses(idle, OU_SOCK_IDLE_DEADLINE_MS + 1000));
  Close(idle);
  Close(trickling);
  EXPECT_EQ(served_.count(), 2u);
}

// A request thread that does not end keeps its slot and the listener: destroying returns after a bound
// (the clock runs fast) and frees nothing it could still touch; once the thread ended, destroying frees.
TEST_F(SockListener, DestroyWaitsOnlyABoundForARequestThread) {
  Start();
  SOCKET s = Connect();
  std::vector<char> hold = Frame(OU_SOCK_MAGIC, 12, 4, "hold");
  ASSERT_TRUE(SendRaw(s, hold));
  // Once called is signalled the request thread is inside the callback, which keeps it there until
  // release is set below.
  WaitForSingleObject(served_.called, 30000);
  SetEvent(stop_);
  WaitForSingleObject(loop_, 30000);
  CloseHandle(loop_);
  // The loop is already joined, so TearDown must neither wait for it nor close its handle again.
  loop_ = nullptr;
  // One request is in progress, so one slot has a thread. The handle still belongs to the slot and
  // is only borrowed here; the first destroy must leave it open for the wait further down.
  HANDLE working = nullptr;
  for (const OU_SOCK_SLOT& slot : listener_->slots)
    if (slot.requestThread) working = slot.requestThread;
  ASSERT_NE(working, nullptr);
  // A thousandfold clock makes the bound of the destroy pass quickly; normal speed returns right
  // after it so that the waits below keep their real length.
  winplat::SetTimeScale(1000);
  CouSockListenerDestroy(listener_);
  winplat::SetTimeScale(1);
  EXPECT_TRUE(ClosedWithin(s));  // its connection ended all the same
  SetEvent(served_.release);
  EXPECT_EQ(WaitForSingleObject(working, 30000), WAIT_OBJECT_0);
  // The thread has ended, so this second call can free the listener. Clearing the pointer makes
  // TearDown pass null, which destroying accepts.
  CouSockListenerDestroy(listener_);
  listener_ = nullptr;
  Close(s);
}

TEST_F(SockListener, RefusedOrOverlongAnswerClosesTheConnection) {
  Start();
  for (const char* request : {"refuse", "overlong"}) {
    SOCKET s = Connect();
    EXPECT_FALSE(Exchange(s, request, nullptr)) << request;
    Close(s);
  }
  EXPECT_EQ(served_.count(), 2u);
}

TEST_F(SockListener, SettingNamesTheAddressesToListenOn) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, OU_SOCK_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // The explicit count of 11 keeps both terminators (9 characters and 2 nulls) that end a
  // REG_MULTI_SZ list; built from the pointer alone the string would stop at the first null.
  std::u16string v4(u"127.0.0.1\0\0", 11);
  RegSetValueExW(key, OU_SOCK_LISTEN_ADDRESSES, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(v4.data()),
                 static_cast<DWORD>(v4.size() * 2));
  Start();
  EXPECT_EQ(ListeningSlots(), 1u);
  EXPECT_EQ(CouSockConnectToServer(u"::1", kPort), INVALID_SOCKET);
  EXPECT_EQ(testkit::run_child("sock_exchange", {"127.0.0.1", "v4 only"}), 0);

  // Nothing that can be bound: no listener at all.
  std::u16string bad(u"not an address\0\0", 16);
  RegSetValueExW(key, OU_SOCK_LISTEN_ADDRESSES, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(bad.data()),
                 static_cast<DWORD>(bad.size() * 2));
  RegCloseKey(key);
  // A different port, since the first listener still holds kPort; the null result then comes from
  // the address and not from a port clash.
  EXPECT_EQ(CouSockListenerInit(kPort + 1, kLargest, stop_, outest::RecordingCallback, &served_), nullptr);
}

TEST_F(SockListener, NoListenerNoLoop) {
  EXPECT_FALSE(CouSockListenerWaitProc(nullptr));
  CouSockListenerDestroy(nullptr);
  EXPECT_EQ(CouSockListenerInit(kPort, kLargest, nullptr, nullptr, nullptr), nullptr);
}

// A plain loopback server that sends whatever bytes a case needs to a client that uses CouSockRecv.
class SockRecv : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    server_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so bind picks a free one and getsockname reads it back below; port_ keeps
    // it in host order.
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server_, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(server_, 4), 0);
    int length = sizeof(a);
    ASSERT_EQ(getsockname(server_, reinterpret_cast<SOCKADDR*>(&a), &length), 0);
    port_ = ntohs(a.sin_port);
  }
  void TearDown() override {
    closesocket(server_);
    WSACleanup();
    testkit::MachineTest::TearDown();
  }
  // Connects, lets the server send `bytes` and close, and receives one frame into `room` bytes.
  BOOL Receive(const std::vector<char>& bytes, DWORD room, std::string& message) {
    // Client and server share this thread: the connect completes through the listen backlog,
    // before accept is called.
    SOCKET client = CouSockConnectToServer(u"127.0.0.1", port_);
    EXPECT_NE(client, INVALID_SOCKET);
    SOCKET peer = accept(server_, nullptr, nullptr);
    EXPECT_TRUE(SendRaw(peer, bytes));
    // Closing before the receive turns a short frame into an end of stream; otherwise CouSockRecv
    // would wait for bytes that never come.
    Close(peer);
    std::vector<char> buffer(room + 16, '#');
    DWORD got = 12345;
    BOOL ok = CouSockRecv(client, buffer.data(), room, &got);
    EXPECT_EQ(buffer[room], '#') << "wrote past the buffer";
    message = ok ? std::string(buffer.data(), got) : std::string();
    closesocket(client);
    return ok;
  }
  SOCKET server_ = INVALID_SOCKET;
  DWORD port_ = 0;
};

TEST_F(SockRecv, FrameHeaderCorruptionsAreRefused) {
  std::vector<char> headerOnly = Frame(OU_SOCK_MAGIC, 12, 5, "");
  headerOnly.resize(8);
  struct Case {
    const char* what;
    std::vector<char> bytes;
    BOOL ok;
    std::string message;
  } cases[] = {
      {"intact", Frame(OU_SOCK_MAGIC, 12, 5, "hello"), TRUE, "hello"},
      {"fills the buffer", Frame(OU_SOCK_MAGIC, 12, 100, std::string(100, 'f')), TRUE, std::string(100, 'f')},
      {"longer than the buffer", Frame(OU_SOCK_MAGIC, 12, 101, std::string(101, 'f')), FALSE, ""},
      {"length 0", Frame(OU_SOCK_MAGIC, 12, 0, ""), FALSE, ""},
      {"magic", Frame(0x12345C5D, 12, 5, "hello"), FALSE, ""},
      {"header size", Frame(OU_SOCK_MAGIC, 13, 5, "hello"), FALSE, ""},
      {"cut in the header", headerOnly, FALSE, ""},
      {"cut in the message", Frame(OU_SOCK_MAGIC, 12, 10, "short"), FALSE, ""},
      {"nothing", {}, FALSE, ""},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(Receive(c.bytes, 100, message), c.ok) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

TEST_F(SockRecv, ConnectNeedsAHostAndAPort) {
  EXPECT_EQ(CouSockConnectToServer(nullptr, port_), INVALID_SOCKET);
  EXPECT_EQ(CouSockConnectToServer(u"127.0.0.1", 0), INVALID_SOCKET);
  // 70000 is over 65535; cut to 16 bits it would name port 4464 instead of failing.
  EXPECT_EQ(CouSockConnectToServer(u"127.0.0.1", 70000), INVALID_SOCKET);
}

}  // namespace
