/*
 * Plays the processes around a session test: a broker child, an echo server child and a client
 * child, which the fixture methods at the end start and stop. A request reaches BrokerCallback
 * from the pipe or the TCP listener. Registrations and server procedures are answered there, while
 * messages go through Relay to the server's own pipe, where EchoCallback picks the answer by
 * payload text. Parent and children meet through named events: a child sets its ready event when
 * it can be used, and a shared stop event ends it. Echo servers are stopped before the broker they
 * registered with.
 */
#include "session_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>

#include "optionui/runtime/ou_sock.h"

namespace sesstest {
namespace {

constexpr WCHAR kBrokerPipe[] = u"\\\\.\\pipe\\ZpsOuServiceORBELLSPipe";
constexpr WCHAR kBrokerStop[] = u"OuTestBrokerStop";
// The number of the start is appended, giving OuTestBrokerReady.0, then OuTestBrokerReady.1, so a
// restart waits for an event that the earlier broker cannot have set.
constexpr WCHAR kBrokerReady[] = u"OuTestBrokerReady.";
constexpr WCHAR kEchoStop[] = u"OuTestEchoStop";
// 824 + 4096: the header size and the longest payload, both as session_tests.cpp checks them.
constexpr DWORD kBuffer = 4920;
constexpr DWORD kReadyWaitMs = 60000;
// The package's broker outside the service manager: ready once it listens, ends when told.
constexpr WCHAR kRealBrokerReady[] = u"Global\\ZpsOuServiceConsoleReady";
constexpr WCHAR kRealBrokerStop[] = u"Global\\ZpsOuServiceConsoleStop";

std::u16string ReadyEventOf(const std::string& server) { return u"OuTestReady." + Wide(server); }

// Stops at the first zero or after `chars` units, so a name that fills its field without a
// terminator is read no further than the field.
std::u16string NameOf(const WCHAR* field, size_t chars) {
  size_t n = 0;
  while (n < chars && field[n]) ++n;
  return std::u16string(field, n);
}

// The header of every request, kept where the test can read it: C:\ou_broker_cmd<N>.bin.
void Record(const OU_MSG_HEADER& h) {
  std::u16string path = u"C:\\ou_broker_cmd" + Wide(std::to_string(h.command)) + u".bin";
  // CREATE_ALWAYS leaves only the latest header of each command. Share mode 0 makes a second
  // simultaneous open fail; that request is then served without a record.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, &h, sizeof(h), &written, nullptr);
  CloseHandle(f);
}

// One relay connection per client connection (a pipe worker thread serves one client connection), so
// that requests of one session reach the server over one connection of its own, as a broker does.
struct RelayCache {
  std::map<std::u16string, HANDLE> pipes;
  // Runs when the worker thread ends. Relay erases an entry whose connect or exchange failed, so
  // the handles left here are open ones.
  ~RelayCache() {
    for (auto& [name, pipe] : pipes) CloseHandle(pipe);
  }
};
thread_local RelayCache relays;

// Reads one pipe message. ERROR_MORE_DATA means that part of it is still waiting; what exceeds
// `room` is drained into scratch, or the next read would start in the middle of this answer. With
// room 100 and a message of 1500 bytes, the reads take 100, 1024 and 376 bytes and `got` ends as
// 100. An empty message counts as a failure.
bool ReadWhole(HANDLE pipe, LPBYTE into, DWORD room, DWORD& got) {
  got = 0;
  BYTE scratch[1024];
  for (;;) {
    DWORD n = 0;
    bool roomLeft = got < room;
    BOOL done = ReadFile(pipe, roomLeft ? into + got : scratch, roomLeft ? room - got : sizeof(scratch), &n, nullptr);
    if (roomLeft) got += n;
    if (done) return got != 0;
    if (GetLastError() != ERROR_MORE_DATA) return false;
  }
}

// Forwards the request to the server's pipe and hands back its answer as it came (not trimmed).
DWORD Relay(LPBYTE request, DWORD length, LPBYTE reply, DWORD room, DWORD& replyLength) {
  auto* h = reinterpret_cast<POU_MSG_HEADER>(request);
  std::u16string pipeName = u"OuSrv." + NameOf(h->serverName, OU_SERVER_NAME_CHARS);
  // A cached connection may have broken since its last use, so a failed exchange drops it and the
  // second round connects anew. A failed connect is not repeated.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // operator[] adds a null handle for a name not seen on this thread, which is how the next line
    // knows to connect. The reference dies with the erase, so the handle has to be closed first.
    HANDLE& pipe = relays.pipes[pipeName];
    if (!pipe) pipe = CouConnectToServer(nullptr, pipeName.c_str());
    if (pipe == INVALID_HANDLE_VALUE) {
      // Without the erase, the invalid handle would stay cached and a server started later would
      // not be reached from this thread.
      relays.pipes.erase(pipeName);
      return kNoServerStatus;
    }
    DWORD got = 0;
    if (CouSendData(pipe, request, length) && ReadWhole(pipe, reply, room, got)) {
      replyLength = got;
      return 0;
    }
    CloseHandle(pipe);
    relays.pipes.erase(pipeName);
  }
  return kNoServerStatus;
}

// Requests to the server "v6" arrive as if from [2001:db8::5]:4000 over TCP.
void StampIpv6Origin(OU_MSG_HEADER& h) {
  SOCKADDR_IN6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(4000);
  const BYTE address[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  std::memcpy(&a.sin6_addr, address, sizeof(address));
  std::memcpy(h.clientAddress, &a, sizeof(a));
  h.clientAddressLength = sizeof(a);
}

// Expects a response that CouInitMsgResponseHeader has already filled, and changes only the status
// or the name.
void AnswerRegister(const OU_MSG_HEADER& h, POU_SERVER_REGISTER_RESPONSE r) {
  std::u16string name = NameOf(h.serverName, OU_SERVER_NAME_CHARS);
  if (name == u"taken") {
    r->status = kTakenStatus;
  } else if (name == u"slashed") {
    std::memcpy(r->name, u"..\\OuSrv.x", sizeof(u"..\\OuSrv.x"));
  } else if (name == u"unterminated") {
    for (WCHAR& c : r->name) c = u'x';
  } else {
    // Has to match the name that Relay builds for messages. For "echo" it is "OuSrv.echo": 10
    // characters and the terminator, 22 bytes copied.
    std::u16string pipe = u"OuSrv." + name;
    std::memcpy(r->name, pipe.c_str(), (pipe.size() + 1) * sizeof(WCHAR));
  }
}

// The index in kCorruptions of the name's kind after `prefix`; -1 when it names none.
int CorruptionOf(const std::u16string& name, std::u16string_view prefix) {
  // A bare prefix names no kind. "badend" gives 0 and "badshort" 3, while "ubadend" does not begin
  // with "bad", so it registers normally and only its unregistering is corrupted.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  for (size_t i = 0; i < std::size(kCorruptions); ++i)
    if (name.substr(prefix.size()) == Wide(kCorruptions[i])) return static_cast<int>(i);
  return -1;
}

// The cases follow the order of kCorruptions, so a kind added or moved there needs a change here;
// the default arm is index 3, "short". The response must be initialized already, so that a single
// thing is wrong with it.
void Corrupt(int kind, POU_SERVER_REGISTER_RESPONSE r, LPDWORD replyLength) {
  *replyLength = sizeof(OU_SERVER_REGISTER_RESPONSE);
  switch (kind) {
    case 0:
      r->endMagic = 0x9AC40501;
      break;
    case 1:
      r->magic = 0x9AC10500;
      break;
    case 2:
      r->size = 537;
      break;
    default:
      *replyLength -= 1;
  }
}

// The corruption the request asks for, -1 for none.
int CorruptionFor(const OU_MSG_HEADER& h) {
  std::u16string name = NameOf(h.serverName, OU_SERVER_NAME_CHARS);
  switch (h.command) {
    case OU_MSG_CMD_REGISTER:
    case OU_MSG_CMD_MESSAGE:
      return CorruptionOf(name, u"bad");
    case OU_MSG_CMD_UNREGISTER:
      return CorruptionOf(name, u"ubad");
    case OU_MSG_CMD_SERVER_PROC:
      // Codes 9000 to 9003 map to indexes 0 to 3, so 9002 spoils the size field. Other codes get
      // the ordinary answer, code + kProcOffset.
      return h.procedureCode >= kCorruptProcCode && h.procedureCode < kCorruptProcCode + std::size(kCorruptions)
                 ? static_cast<int>(h.procedureCode - kCorruptProcCode)
                 : -1;
    default:
      return -1;
  }
}

// Serves both listeners. It starts from a complete, initialized response, so each command below
// sets only what differs. It returns 1 with a reply in place, and 0, with nothing written, for a
// request too short to hold a header.
int WINAPI BrokerCallback(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD length, LPBYTE reply, DWORD room,
                          LPDWORD replyLength, LPVOID, HANDLE) {
  if (length < sizeof(OU_MSG_HEADER)) return 0;
  auto* h = reinterpret_cast<POU_MSG_HEADER>(request);
  // Recorded before the message case rewrites the client address, so that LastHeader shows the
  // bytes the client sent.
  Record(*h);
  auto* r = reinterpret_cast<POU_SERVER_REGISTER_RESPONSE>(reply);
  CouInitMsgResponseHeader(r);
  *replyLength = sizeof(OU_SERVER_REGISTER_RESPONSE);
  bool tcp = client->socketFlag == 1;
  // Decided before the commands are handled, so a message to a "bad<kind>" name is answered here
  // and is not relayed.
  if (int kind = CorruptionFor(*h); kind >= 0) {
    Corrupt(kind, r, replyLength);
    return 1;
  }
  switch (h->command) {
    case OU_MSG_CMD_REGISTER:
      AnswerRegister(*h, r);
      break;
    case OU_MSG_CMD_UNREGISTER:
      r->status = kUnregisterStatus;
      break;
    case OU_MSG_CMD_SERVER_PROC:
      r->status = h->procedureCode + kProcOffset;
      break;
    case OU_MSG_CMD_MESSAGE: {
      // Nobody may claim a remote origin: the address is the TCP peer's or nothing.
      std::memset(h->clientAddress, 0, sizeof(h->clientAddress));
      h->clientAddressLength = tcp ? client->addressLength : 0;
      if (tcp) std::memcpy(h->clientAddress, client->address, client->addressLength);
      // Comes after the peer's address is written, so that it replaces it. `h` points into
      // `request`, so Relay forwards the header as changed here.
      if (NameOf(h->serverName, OU_SERVER_NAME_CHARS) == u"v6") StampIpv6Origin(*h);
      DWORD status = Relay(request, length, reply, room, *replyLength);
      if (status) {
        // A failed relay may have left part of an answer in `reply`, so the response is built
        // again before the status goes in.
        CouInitMsgResponseHeader(r);
        *replyLength = sizeof(OU_SERVER_REGISTER_RESPONSE);
        r->status = status;
      }
      break;
    }
    default:
      r->status = OU_ERR_BAD_HEADER;
  }
  return 1;
}

DWORD WINAPI RunPipe(LPVOID l) { return CouPipeListenerWaitProc(static_cast<POU_PIPE_LISTENER_INFO>(l)); }
DWORD WINAPI RunSock(LPVOID l) { return CouSockListenerWaitProc(static_cast<POU_SOCK_LISTENER>(l)); }

}  // namespace

// The stand-in broker: until OuTestBrokerStop is set. args: the number of this start.
TESTKIT_CHILD(test_broker) {
  // StartBroker created this event before starting the child, so this opens the same one. It is
  // manual-reset: one SetEvent releases both listeners and it stays set until RestartBroker resets
  // it.
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kBrokerStop);
  POU_PIPE_LISTENER_INFO pipes = CouPipeListenerInit(kBrokerPipe, kBuffer, 4, 16, 10000, stop, BrokerCallback, nullptr);
  POU_SOCK_LISTENER sock = CouSockListenerInit(OU_SOCK_PORT, kBuffer, stop, BrokerCallback, nullptr);
  if (!pipes || !sock) return 10;
  HANDLE threads[2] = {CreateThread(nullptr, 0, RunPipe, pipes, 0, nullptr),
                       CreateThread(nullptr, 0, RunSock, sock, 0, nullptr)};
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (kBrokerReady + Wide(args[0])).c_str());
  SetEvent(ready);
  // Both loops must have returned before the listeners they use are destroyed.
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  CouPipeListenerDestroy(pipes, 10000);
  CouSockListenerDestroy(sock);
  return 0;
}

namespace {

// The echo server's application. Requests (payload text):
//   "hold"     never answered (closed when the server ends)
//   "late"     kept unanswered; answered when "next" arrives, after its request has ended
//   "post:..." (posted) kept; "check" answers "intact" when its payload is still as it arrived
//   "slow"     answered "re:slow" after a pause
//   "close"    closed without an answer
//   "addr"     the client address text, or "err:<code>"
//   "big:N"    N pattern bytes
//   anything else is answered with itself. Posted requests are closed unless kept.
struct Echo {
  std::mutex lock;
  // Kept open so that their clients go on waiting; echo_server closes them when it ends.
  std::vector<POU_MESSAGE_INFO> held;
  POU_MESSAGE_INFO late = nullptr;
  POU_MESSAGE_INFO posted = nullptr;
  // Taken on arrival, for "check" to compare with what the message's payload holds by then.
  std::string postedCopy;
};

void Reply(POU_SERVER_INFO server, POU_MESSAGE_INFO m, const std::string& text) {
  RtouResponseMessage(server, m, text.data(), static_cast<DWORD>(text.size()));
  RtouCloseMessage(server, m);
}

void WINAPI EchoCallback(POU_SERVER_INFO server, POU_MESSAGE_INFO m, LPVOID value, LPBYTE payload, DWORD length) {
  auto* echo = static_cast<Echo*>(value);
  std::string text(reinterpret_cast<const char*>(payload), length);
  // Held for the whole callback, so requests are handled one at a time, even while "slow" sleeps.
  // The shutdown in echo_server takes the same lock.
  std::lock_guard g(echo->lock);
  if (text == "hold") return echo->held.push_back(m);
  if (text == "late") {
    echo->late = m;
    return;
  }
  if (text.rfind("post:", 0) == 0) {
    echo->posted = m;
    echo->postedCopy = text;
    return;
  }
  // Without room for a reply there is nothing to answer. The kept kinds are tested above this, or
  // a posted "post:..." would be closed here.
  if (!m->replyRoom) {
    RtouCloseMessage(server, m);
    return;
  }
  if (text == "next" && echo->late) {
    // The late answer comes just after this request's own, before its reply is on the way.
    RtouResponseMessage(server, m, text.data(), static_cast<DWORD>(text.size()));
    RtouResponseMessage(server, echo->late, "LATE-REPLY", 10);
    RtouCloseMessage(server, echo->late);
    echo->late = nullptr;
    RtouCloseMessage(server, m);
    return;
  }
  if (text == "check") {
    // Lengths are compared first, so memcmp stays inside the payload. The result is worked out
    // before the message that owns the payload is closed.
    bool intact = echo->posted && echo->posted->payloadLength == echo->postedCopy.size() &&
                  std::memcmp(echo->posted->payload, echo->postedCopy.data(), echo->postedCopy.size()) == 0;
    if (echo->posted) RtouCloseMessage(server, echo->posted);
    echo->posted = nullptr;
    return Reply(server, m, intact ? "intact" : "damaged");
  }
  if (text == "slow") {
    Sleep(300);
    return Reply(server, m, "re:slow");
  }
  if (text == "close") {
    RtouCloseMessage(server, m);
    return;
  }
  if (text == "addr") {
    WCHAR buffer[64] = {};
    if (!RtouGetSockClientAddressW(server, m, buffer, 64))
      return Reply(server, m, "err:" + std::to_string(RtouGetLastError()));
    std::string ascii;
    for (WCHAR* c = buffer; *c; ++c) ascii += static_cast<char>(*c);
    return Reply(server, m, ascii);
  }
  if (text.rfind("big:", 0) == 0) return Reply(server, m, Pattern(std::stoul(text.substr(4))));
  Reply(server, m, text);
}

}  // namespace

// args: server name. Serves until OuTestEchoStop is set; 0 when the server closed cleanly.
TESTKIT_CHILD(echo_server) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kEchoStop);
  Echo echo;
  POU_SERVER_INFO server = RtouInitServerW(Wide(args[0]).c_str());
  if (!server) return 10;
  // The callback gets a pointer to the local `echo`, which therefore has to outlive the server.
  // The ready event is set only after this, so no client is sent to a server without its callback.
  if (!RtouSetMessageCallback(server, EchoCallback, &echo)) return 11;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ReadyEventOf(args[0]).c_str());
  SetEvent(ready);
  WaitForSingleObject(stop, INFINITE);
  {
    // The block gives up the lock before RtouCloseServer, so a callback that waits for it can
    // still finish.
    std::lock_guard g(echo.lock);
    for (POU_MESSAGE_INFO m : echo.held) RtouCloseMessage(server, m);
    if (echo.late) RtouCloseMessage(server, echo.late);
    if (echo.posted) RtouCloseMessage(server, echo.posted);
  }
  return RtouCloseServer(server) ? 0 : 12;
}

// args: server, op, payload, capacity, status, reply, machine, flags, timeout (see RunClient).
TESTKIT_CHILD(client) {
  std::u16string machine = Wide(args[6]);
  POU_SESSION_INFO s = RtouOpenSessionByAddrW(Wide(args[0]).c_str(), std::stoul(args[7]),
                                              machine.empty() ? nullptr : machine.c_str(), u"User");
  if (!s) {
    (void)std::fprintf(stderr, "open failed: %u\n", RtouGetLastError());
    return 1;
  }
  DWORD timeout = std::stoul(args[8]);
  if (timeout != OU_SESSION_NO_TIMEOUT) RtouSetTimeout(s, timeout);
  std::string payload = Spec(args[2]);
  // Room for the largest reply; the capacity in args[3] must not exceed it.
  std::vector<char> reply(4096);
  DWORD got = 0;
  BOOL ok = args[1] == "send" ? RtouSendMessage(s, payload.data(), static_cast<DWORD>(payload.size()), reply.data(),
                                                std::stoul(args[3]), &got)
                              : RtouPostMessage(s, payload.data(), static_cast<DWORD>(payload.size()));
  // Read before RtouCloseSession, which can set the last error itself.
  DWORD error = RtouGetLastError();
  RtouCloseSession(s);
  DWORD status = std::stoul(args[4]);
  // Success needs both a true result and last error 0. An expected failure needs a false result
  // and exactly that code: with status 30002, a timeout still exits with 2.
  if (status == 0 ? (!ok || error != 0) : (ok || error != status)) {
    (void)std::fprintf(stderr, "call: ok %d error %u, wanted status %u\n", ok, error, status);
    return 2;
  }
  if (status == 0 && args[1] == "send" && args[5] != "-" && std::string(reply.data(), got) != Spec(args[5])) {
    (void)std::fprintf(stderr, "reply of %u bytes differs\n", got);
    return 3;
  }
  return 0;
}

// Each char becomes one UTF-16 unit without decoding, so the text has to be ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Pattern(size_t n, int seed) {
  std::string p(n, '\0');
  // Bytes run from 1 to 251 and are never 0: with seed 0, index 0 gives 1, index 250 gives 251 and
  // index 251 gives 1 again. A shorter pattern is the beginning of a longer one with the same
  // seed, which the tests of cut replies rely on.
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<char>((i + static_cast<size_t>(seed)) % 251 + 1);
  return p;
}

std::string Spec(const std::string& text) {
  if (text.empty() || text[0] != '#') return text;
  size_t slash = text.find('/');
  int seed = slash == std::string::npos ? 0 : std::stoi(text.substr(slash + 1));
  // For "#4096/9" the slash is at 5, so the count is the 4 characters "4096" and the seed is 9.
  // Without a slash the length is huge and substr takes the rest of the text.
  return Pattern(std::stoul(text.substr(1, slash - 1)), seed);
}

testkit::ChildProcess StartClient(const std::string& server, const std::string& op, const std::string& payload,
                                  DWORD capacity, DWORD status, const std::string& reply, const std::string& machine,
                                  DWORD flags, DWORD timeout) {
  // The order here is the order in which the client child reads args[0] to args[8].
  return testkit::start_child("client", {server, op, payload, std::to_string(capacity), std::to_string(status), reply,
                                         machine, std::to_string(flags), std::to_string(timeout)});
}

int RunClient(const std::string& server, const std::string& op, const std::string& payload, DWORD capacity,
              DWORD status, const std::string& reply, const std::string& machine, DWORD flags, DWORD timeout) {
  return StartClient(server, op, payload, capacity, status, reply, machine, flags, timeout).wait();
}

void BrokerTest::Await(const std::u16string& eventName) {
  // Opens the event the caller already holds. As it is manual-reset, a child that was ready
  // earlier is noticed too. A failed ASSERT returns from Await only, so the caller still closes
  // its handle.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  ASSERT_NE(ready, nullptr);
  DWORD r = WaitForSingleObject(ready, kReadyWaitMs);
  CloseHandle(ready);
  ASSERT_EQ(r, WAIT_OBJECT_0) << "a child did not get ready";
}

void BrokerTest::StartBroker() {
  // Created once and shared by all starts, since RestartBroker comes through here again.
  if (!brokerStop_) brokerStop_ = CreateEventW(nullptr, TRUE, FALSE, kBrokerStop);
  std::string start = std::to_string(brokerStarts_++);
  std::u16string readyName = kBrokerReady + Wide(start);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  brokers_.push_back(testkit::start_child("test_broker", {start}));
  Await(readyName);
  CloseHandle(ready);
}

bool RealBrokerBuilt() {
#ifdef BROKER_PROGRAM
  return true;
#else
  return false;
#endif
}

void BrokerTest::StartRealBroker() {
#ifdef BROKER_PROGRAM
  std::u16string program = testkit::install_program(BROKER_PROGRAM, u"C:\\Program Files\\Orbell");
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kRealBrokerReady);
  realBroker_ = testkit::start_process(u"\"" + program + u"\" -console");
  ASSERT_TRUE(realBroker_) << GetLastError();
  DWORD r = WaitForSingleObject(ready, kReadyWaitMs);
  CloseHandle(ready);
  ASSERT_EQ(r, WAIT_OBJECT_0) << "the broker did not listen";
#else
  // Called from SetUp, this marks the test as skipped and its body does not run.
  GTEST_SKIP() << "ZPSOUSVR.exe is not part of this build";
#endif
}

void BrokerTest::RestartBroker() {
  SetEvent(brokerStop_);
  EXPECT_EQ(brokers_.back().wait(), 0);
  brokers_.pop_back();
  // Only after the old broker has exited, which might otherwise miss the signal, and before the
  // new one starts, which would otherwise stop at once.
  ResetEvent(brokerStop_);
  StartBroker();
}

void BrokerTest::StartEchoServer(const std::string& name) {
  if (!echoStop_) echoStop_ = CreateEventW(nullptr, TRUE, FALSE, kEchoStop);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ReadyEventOf(name).c_str());
  echoes_.push_back(testkit::start_child("echo_server", {name}));
  Await(ReadyEventOf(name));
  CloseHandle(ready);
}

std::vector<uint8_t> BrokerTest::LastHeader(DWORD command) {
  // A command that was not recorded gives an empty vector, so check the size before reading from
  // it.
  std::ifstream in(host(u"C:\\ou_broker_cmd" + Wide(std::to_string(command)) + u".bin"), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Echo servers go first, so that the broker is still there while they close. Handles and lists are
// cleared at the end, so a second call finds nothing to stop.
void BrokerTest::StopAll() {
  if (echoStop_) SetEvent(echoStop_);
  for (auto& child : echoes_) EXPECT_EQ(child.wait(), 0) << "echo server did not close cleanly";
  if (brokerStop_) SetEvent(brokerStop_);
  for (auto& child : brokers_) EXPECT_EQ(child.wait(), 0);
  if (realBroker_) {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kRealBrokerStop);
    SetEvent(stop);
    EXPECT_EQ(realBroker_.finish(kReadyWaitMs), 0u);
    CloseHandle(stop);
    realBroker_ = testkit::Process();
  }
  echoes_.clear();
  brokers_.clear();
  if (echoStop_) CloseHandle(echoStop_);
  if (brokerStop_) CloseHandle(brokerStop_);
  echoStop_ = brokerStop_ = nullptr;
}

void BrokerTest::TearDown() {
  StopAll();
  testkit::MachineTest::TearDown();
}

}  // namespace sesstest
