#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "session_fixture.h"

namespace {

using namespace sesstest;

// An upper bound for a hang: a wait ends as soon as its object is signalled, so passing tests do
// not take this long.
constexpr DWORD kWaitMs = 60000;

// The application side of a server in this process: every delivered message is queued for the test.
struct Arrival {
  POU_MESSAGE_INFO message = nullptr;
  // Copied inside the callback, so the test does not depend on how long the library keeps its
  // buffer. The message itself stays open until the test closes it.
  std::string payload;
};

// The callback and the test thread share the queue under the lock; the semaphore counts the queued
// arrivals, so a wait for one arrival consumes one count.
struct Inbox {
  std::mutex lock;
  std::deque<Arrival> queue;
  HANDLE count = CreateSemaphoreW(nullptr, 0, 1000, nullptr);
  ~Inbox() { CloseHandle(count); }
};

void WINAPI Enqueue(POU_SERVER_INFO, POU_MESSAGE_INFO m, LPVOID value, LPBYTE payload, DWORD length) {
  auto* inbox = static_cast<Inbox*>(value);
  {
    std::lock_guard g(inbox->lock);
    inbox->queue.push_back({m, std::string(reinterpret_cast<const char*>(payload), length)});
  }
  // Released after the push: in the other order a woken Next() could find the queue still empty.
  ReleaseSemaphore(inbox->count, 1, nullptr);
}

// Copying avoids an unaligned read. The offset is not checked against the size, so tests assert
// the header's size first.
DWORD U32At(const std::vector<uint8_t>& b, size_t offset) {
  DWORD v = 0;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

// Takes a fixed-width field and cuts it at the first terminator; a field without one comes back
// whole. The 260 characters at offset 150 cover the bytes up to 670.
std::u16string TextAt(const std::vector<uint8_t>& b, size_t offset, size_t chars) {
  std::u16string s(chars, 0);
  std::memcpy(s.data(), b.data() + offset, chars * 2);
  return s.substr(0, s.find(u'\0'));
}

// The end is exclusive, so (670, 820) stops just before the word at 820.
bool ZeroRange(const std::vector<uint8_t>& b, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (b[i]) return false;
  return true;
}

class ServerBase : public BrokerTest {
 protected:
  void TearDown() override {
    // The server has to be closed while the broker still runs and inbox_ still exists. A test that
    // closes it itself sets server_ to null, or the second close would fail here.
    if (server_) {
      EXPECT_TRUE(RtouCloseServer(server_));
    }
    BrokerTest::TearDown();
  }
  // A server "srv" whose messages land in inbox_.
  void Serve(bool setCallback = true, const char16_t* name = u"srv") {
    server_ = RtouInitServerW(name);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(server_, nullptr) << RtouGetLastError();
    if (setCallback) {
      ASSERT_TRUE(RtouSetMessageCallback(server_, Enqueue, &inbox_));
    }
  }
  // If nothing arrives in time, the failure is recorded and an empty Arrival returned, so callers
  // check the message for null before they read its fields.
  Arrival Next() {
    EXPECT_EQ(WaitForSingleObject(inbox_.count, kWaitMs), WAIT_OBJECT_0) << "no message arrived";
    std::lock_guard g(inbox_.lock);
    if (inbox_.queue.empty()) return {};
    Arrival a = inbox_.queue.front();
    inbox_.queue.pop_front();
    return a;
  }
  POU_SERVER_INFO server_ = nullptr;
  Inbox inbox_;
};

// Against the stand-in broker, whose answers and records the test controls.
class ServerTest : public ServerBase {
 protected:
  void SetUp() override {
    ServerBase::SetUp();
    // The broker has to run before a test registers a server.
    StartBroker();
  }
};

// The same behaviour through either broker.
class EitherBrokerServerTest : public ServerBase, public testing::WithParamInterface<BrokerKind> {
 protected:
  void SetUp() override {
    ServerBase::SetUp();
    StartBroker(GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Broker, EitherBrokerServerTest, testing::Values(BrokerKind::StandIn, BrokerKind::Real),
                         [](const testing::TestParamInfo<BrokerKind>& i) {
                           // The name ends up in the test's name, where gtest accepts only
                           // letters, digits and underscores.
                           return i.param == BrokerKind::Real ? "real" : "standin";
                         });

// The limit is tested from both sides: 64 characters register and 65 are refused, with the same
// error as a null or empty name. The name field of the broker's request has 65 places, which
// leaves one for the terminator.
TEST_F(ServerTest, ServerNamesUpTo64CharactersAreRegistered) {
  struct Case {
    const char16_t* name;
    DWORD error;  // 0: registered
  } cases[] = {{nullptr, OU_ERR_PARAM1}, {u"", OU_ERR_PARAM1}};
  for (const Case& c : cases) {
    EXPECT_EQ(RtouInitServerW(c.name), nullptr);
    EXPECT_EQ(RtouGetLastError(), c.error);
  }
  std::u16string longest(64, u'n'), tooLong(65, u'n');
  EXPECT_EQ(RtouInitServerW(tooLong.c_str()), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM1);
  POU_SERVER_INFO s = RtouInitServerW(longest.c_str());
  ASSERT_NE(s, nullptr) << RtouGetLastError();
  EXPECT_EQ(RtouGetLastError(), 0u);
  EXPECT_EQ(s->signature, OU_SERVER_SIGNATURE);
  EXPECT_EQ(s->size, 776u);
  EXPECT_EQ(s->endSignature, OU_SERVER_END_SIGNATURE);
  EXPECT_EQ(std::u16string(s->pipeName), u"OuSrv." + longest);
  // The broker answers the unregister request with a nonzero status: closing still succeeds.
  EXPECT_TRUE(RtouCloseServer(s));
  EXPECT_EQ(RtouGetLastError(), 0u);
  POU_SERVER_INFO a = RtouInitServerA("ansi");
  ASSERT_NE(a, nullptr) << RtouGetLastError();
  EXPECT_EQ(std::u16string(a->name), u"ansi");
  EXPECT_TRUE(RtouCloseServer(a));
}

TEST_F(ServerTest, RegisterAndUnregisterCarryTheCallersIdentity) {
  Serve();
  WCHAR user[260] = {};
  DWORD chars = 260;
  ASSERT_TRUE(GetUserNameW(user, &chars));
  // The header is 824 bytes: the name takes 65 characters from 20 to 150, the user 260 characters
  // from 150 to 670, and the closing word lies at 820. The number at 8 is the command, 1 to
  // register and 2 to unregister.
  std::vector<uint8_t> reg = LastHeader(OU_MSG_CMD_REGISTER);
  ASSERT_EQ(reg.size(), 824u);
  EXPECT_EQ(U32At(reg, 0), 0x9AC10500u);
  EXPECT_EQ(U32At(reg, 4), 824u);
  EXPECT_EQ(U32At(reg, 8), 1u);
  EXPECT_EQ(U32At(reg, 12), GetCurrentProcessId());
  EXPECT_EQ(U32At(reg, 16), 0u);
  EXPECT_EQ(TextAt(reg, 20, 65), u"srv");
  EXPECT_EQ(TextAt(reg, 150, 260), std::u16string(user));
  EXPECT_TRUE(ZeroRange(reg, 670, 820));
  EXPECT_EQ(U32At(reg, 820), 0x9AC20500u);
  // The unregister request exists only once the server is closed, so the test closes it here and
  // not in TearDown().
  ASSERT_TRUE(RtouCloseServer(server_));
  server_ = nullptr;
  std::vector<uint8_t> unreg = LastHeader(OU_MSG_CMD_UNREGISTER);
  ASSERT_EQ(unreg.size(), 824u);
  EXPECT_EQ(U32At(unreg, 8), 2u);
  EXPECT_EQ(U32At(unreg, 12), GetCurrentProcessId());
  EXPECT_EQ(TextAt(unreg, 20, 65), u"srv");
  EXPECT_EQ(TextAt(unreg, 150, 260), std::u16string(user));
}

TEST_F(ServerTest, BrokerAnswersThatRefuseTheServer) {
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {u"taken", kTakenStatus},             // the broker's status becomes the last error
      {u"slashed", OU_ERR_SHORT_READ},      // a pipe name that is not a plain name
      {u"unterminated", OU_ERR_SHORT_READ}  // a pipe name without its end inside the field
  };
  // The name selects the broker's answer. In all three cases the caller gets no server, whether
  // the broker refused or its answer was malformed.
  for (const Case& c : cases) {
    EXPECT_EQ(RtouInitServerW(c.name), nullptr);
    EXPECT_EQ(RtouGetLastError(), c.error);
  }
}

TEST_F(ServerTest, ServerProcedureCodeReachesTheBroker) {
  EXPECT_EQ(CouCallServerProcEx(7), 7 + kProcOffset);
  std::vector<uint8_t> h = LastHeader(OU_MSG_CMD_SERVER_PROC);
  ASSERT_EQ(h.size(), 824u);
  EXPECT_EQ(U32At(h, 0), 0x9AC10500u);
  EXPECT_EQ(U32At(h, 8), 3u);
  EXPECT_EQ(U32At(h, 684), 7u);
  // Apart from the first words and the code at 684 the request is empty: this call sends no
  // process ID, name or user.
  EXPECT_TRUE(ZeroRange(h, 12, 684));
  EXPECT_TRUE(ZeroRange(h, 688, 820));
  for (DWORD code : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(CouServerProcEx(code), 5678u);
}

// A broken reply header from the broker, as each receiver of one sees it.
TEST_F(ServerTest, BrokenBrokerAnswersGiveEachReceiverItsCode) {
  // Each kind of damage goes through four receivers, and the code tells where it was noticed:
  // 12293 for registering and the server procedure, 12295 for unregistering, 12296 for a client's
  // message.
  for (DWORD kind = 0; kind < std::size(kCorruptions); ++kind) {
    std::u16string name = Wide(kCorruptions[kind]);
    EXPECT_EQ(RtouInitServerW((u"bad" + name).c_str()), nullptr) << kCorruptions[kind];
    EXPECT_EQ(RtouGetLastError(), 12293u) << "register, " << kCorruptions[kind];
    // With the "ubad" prefix the registration succeeds and the damage comes in the answer to
    // unregistering, so a server exists to be closed.
    POU_SERVER_INFO server = RtouInitServerW((u"ubad" + name).c_str());
    ASSERT_NE(server, nullptr) << RtouGetLastError();
    EXPECT_FALSE(RtouCloseServer(server)) << kCorruptions[kind];
    EXPECT_EQ(RtouGetLastError(), 12295u) << "unregister, " << kCorruptions[kind];
    // Cleared so that the error read below comes from the server procedure call and not from the
    // close before it.
    CouSetLastError(0);
    EXPECT_EQ(CouCallServerProcEx(kCorruptProcCode + kind), 0xFFFFFFFFu) << kCorruptions[kind];
    EXPECT_EQ(RtouGetLastError(), 12293u) << "server procedure, " << kCorruptions[kind];
    EXPECT_EQ(RunClient(std::string("bad") + kCorruptions[kind], "send", "x", 16, 12296, "-"), 0)
        << "message, " << kCorruptions[kind];
  }
}

TEST_P(EitherBrokerServerTest, RequestBeforeAnyCallbackIsAnsweredNoCallback) {
  // Registering is enough to make the server reachable, so a client can arrive before the
  // application has set a callback.
  Serve(false);
  EXPECT_EQ(RunClient("srv", "send", "hello", 64, OU_ERR_NO_CALLBACK, "-"), 0);
}

TEST_P(EitherBrokerServerTest, ResponseArgumentsAndOneAnswerPerMessage) {
  Serve();
  // Started and not run to its end: the client waits for the answer that this thread gives below,
  // so waiting for its exit here would block both.
  testkit::ChildProcess client = StartClient("srv", "send", "question", 4096, 0, "#4096");
  Arrival a = Next();
  ASSERT_NE(a.message, nullptr);
  EXPECT_EQ(a.payload, "question");
  EXPECT_EQ(a.message->signature, OU_MESSAGE_SIGNATURE);
  EXPECT_EQ(a.message->size, 88u);
  EXPECT_EQ(a.message->replyRoomSize, 4384u);
  // One byte more than the reply room, so the same buffer serves the refused length of 4385 and
  // the accepted one of 4384.
  std::string room = Pattern(4385);
  struct Case {
    POU_SERVER_INFO server;
    POU_MESSAGE_INFO message;
    const void* data;
    DWORD length;
    DWORD error;
  } cases[] = {
      {nullptr, a.message, room.data(), 1, OU_ERR_INVALID_HANDLE},
      {reinterpret_cast<POU_SERVER_INFO>(a.message), a.message, room.data(), 1, OU_ERR_INVALID_HANDLE},
      {server_, nullptr, room.data(), 1, OU_ERR_INVALID_MESSAGE},
      {server_, reinterpret_cast<POU_MESSAGE_INFO>(server_), room.data(), 1, OU_ERR_INVALID_MESSAGE},
      {server_, a.message, nullptr, 5, OU_ERR_PARAM3},
      {server_, a.message, room.data(), 4385, OU_ERR_PARAM4},
  };
  // A refused call does not use up the message's one answer: after all six the full response below
  // still succeeds. Two of them pass a valid record of the wrong kind, which is refused like a
  // null one.
  for (const Case& c : cases) {
    EXPECT_FALSE(RtouResponseMessage(c.server, c.message, c.data, c.length));
    EXPECT_EQ(RtouGetLastError(), c.error);
  }
  // The whole reply room is answered; the client takes what its capacity allows.
  EXPECT_TRUE(RtouResponseMessage(server_, a.message, room.data(), 4384));
  EXPECT_EQ(RtouGetLastError(), 0u);
  // The message is still open, but its one answer has been given.
  EXPECT_FALSE(RtouResponseMessage(server_, a.message, room.data(), 1));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_NO_REPLY);
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  // The last error is not 0 although the close succeeded, so callers have to go by the result.
  EXPECT_EQ(RtouGetLastError(), OU_ERR_UNKNOWN);
  EXPECT_EQ(client.wait(), 0);
  // A closed message is no longer a message.
  EXPECT_FALSE(RtouCloseMessage(server_, a.message));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_MESSAGE);
}

TEST_P(EitherBrokerServerTest, PostedMessageTakesNoAnswer) {
  Serve();
  // Running the client to its end works here because a post waits for no answer.
  EXPECT_EQ(RunClient("srv", "post", "note", 0, 0, "-"), 0);
  Arrival a = Next();
  ASSERT_NE(a.message, nullptr);
  EXPECT_EQ(a.payload, "note");
  EXPECT_EQ(a.message->replyRoom, nullptr);
  EXPECT_EQ(a.message->replyRoomSize, 0u);
  // Even an empty answer is refused, and with OU_ERR_NO_REPLY rather than a parameter error. The
  // message still has to be closed.
  for (DWORD length : {0u, 1u}) {
    EXPECT_FALSE(RtouResponseMessage(server_, a.message, "x", length));
    EXPECT_EQ(RtouGetLastError(), OU_ERR_NO_REPLY);
  }
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
}

TEST_P(EitherBrokerServerTest, ClosingUnansweredMessageGivesEmptyReply) {
  Serve();
  testkit::ChildProcess client = StartClient("srv", "send", "q", 100, 0, "");
  Arrival a = Next();
  // Closing without a response releases the waiting client: it gets success and an empty reply,
  // not an error.
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  EXPECT_EQ(client.wait(), 0);
}

TEST_P(EitherBrokerServerTest, RequestTimeOutEndsWaitAndLateReplyGoesNowhere) {
  Serve();
  testkit::ChildProcess client = StartClient("srv", "send", "q", 100, OU_ERR_TIMEOUT, "-", "", 5, 1000);
  Arrival a = Next();
  // Waiting for the client's exit makes sure that its time-out has passed before the late answer
  // is tried.
  EXPECT_EQ(client.wait(), 0);
  EXPECT_FALSE(RtouResponseMessage(server_, a.message, "late", 4));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_NO_REPLY);  // the client no longer waits
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  // The server answers its next request with that request's own answer.
  testkit::ChildProcess second = StartClient("srv", "send", "again", 100, 0, "fresh");
  // A late answer that was kept for the next request would show here, as the second client accepts
  // only "fresh".
  Arrival b = Next();
  EXPECT_TRUE(RtouResponseMessage(server_, b.message, "fresh", 5));
  EXPECT_TRUE(RtouCloseMessage(server_, b.message));
  EXPECT_EQ(second.wait(), 0);
}

TEST_P(EitherBrokerServerTest, ClosingServerWithMessageOpenThenClosingTheMessage) {
  Serve();
  testkit::ChildProcess client = StartClient("srv", "send", "q", 100, OU_ERR_SERVER_STOPPING, "-");
  Arrival a = Next();
  ASSERT_TRUE(RtouCloseServer(server_));
  EXPECT_EQ(RtouGetLastError(), 0u);
  // Closing the server ends the client's wait with OU_ERR_SERVER_STOPPING although its message is
  // still open.
  EXPECT_EQ(client.wait(), 0);
  EXPECT_FALSE(RtouResponseMessage(server_, a.message, "x", 1));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_NO_REPLY);
  // The closed server's handle still works together with a message that was open at the time, so
  // the application can finish its cleanup.
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  // The server's handle is gone for everything else.
  EXPECT_FALSE(RtouSetMessageCallback(server_, Enqueue, &inbox_));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  EXPECT_FALSE(RtouCloseServer(server_));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  server_ = nullptr;
}

// The application's function still runs when the server is closed; it may still answer and close its
// message with the server's handle afterwards.
struct Straggler {
  // Manual-reset events stay signalled, so it does not matter whether a side sets one before or
  // after the other waits.
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Written by the callback before it sets "done" and read by the test after waiting for it, so no
  // lock is needed.
  BOOL answered = FALSE, closed = FALSE;
  DWORD answerError = 0;
  ~Straggler() {
    CloseHandle(entered);
    CloseHandle(release);
    CloseHandle(done);
  }
};

void WINAPI Straggle(POU_SERVER_INFO server, POU_MESSAGE_INFO m, LPVOID value, LPBYTE, DWORD) {
  auto* s = static_cast<Straggler*>(value);
  SetEvent(s->entered);
  // Keeps the library's call inside the application's function until the test has closed the
  // server.
  WaitForSingleObject(s->release, INFINITE);
  s->answered = RtouResponseMessage(server, m, "late", 4);
  s->answerError = RtouGetLastError();
  s->closed = RtouCloseMessage(server, m);
  SetEvent(s->done);
}

TEST_P(EitherBrokerServerTest, ClosingServerWhileItsFunctionStillRuns) {
  Serve(false);
  Straggler straggler;
  ASSERT_TRUE(RtouSetMessageCallback(server_, Straggle, &straggler));
  testkit::ChildProcess client = StartClient("srv", "send", "q", 100, OU_ERR_SERVER_STOPPING, "-");
  ASSERT_EQ(WaitForSingleObject(straggler.entered, kWaitMs), WAIT_OBJECT_0);
  // The close must not wait for the running function: "release" is set only further down, so such
  // a wait would never end.
  EXPECT_TRUE(RtouCloseServer(server_));
  server_ = nullptr;
  EXPECT_EQ(client.wait(), 0);
  SetEvent(straggler.release);
  // The callback uses the straggler on this stack, so the test must not return before the callback
  // is done with it.
  ASSERT_EQ(WaitForSingleObject(straggler.done, kWaitMs), WAIT_OBJECT_0);
  EXPECT_FALSE(straggler.answered);  // the client was told the server stops
  EXPECT_EQ(straggler.answerError, OU_ERR_NO_REPLY);
  EXPECT_TRUE(straggler.closed);
}

TEST_F(ServerTest, CallbackSettersCheckTheirArguments) {
  Serve(false);
  EXPECT_FALSE(RtouSetMessageCallback(server_, nullptr, nullptr));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_PARAM2);
  EXPECT_FALSE(RtouSetMessageCallback(nullptr, Enqueue, nullptr));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  // The address is readable memory but holds no server record, so the handle is refused for its
  // content and not only for being null.
  EXPECT_FALSE(RtouSetWindowCallback(reinterpret_cast<POU_SERVER_INFO>(&inbox_), nullptr, 0x8001));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_INVALID_HANDLE);
  // The setter takes a null window without complaint; a window that cannot be reached shows only
  // when a message is delivered.
  EXPECT_TRUE(RtouSetWindowCallback(server_, nullptr, 0x8001));
  EXPECT_EQ(RtouGetLastError(), 0u);
  EXPECT_EQ(server_->callbackMode, OU_CALLBACK_WINDOW);
}

// A window that does not exist cannot take the message: the client hears so at once.
TEST_P(EitherBrokerServerTest, FailedWindowDeliveryAnswersTheClient) {
  Serve(false);
  ASSERT_TRUE(RtouSetWindowCallback(server_, reinterpret_cast<HWND>(0x7777), 0x8001));
  EXPECT_EQ(RunClient("srv", "send", "q", 100, OU_ERR_CREATE, "-"), 0);
}

TEST_P(EitherBrokerServerTest, ClientAddressOnlyForRequestsOverTcp) {
  Serve();
  testkit::ChildProcess local = StartClient("srv", "send", "q", 100, 0, "-");
  Arrival a = Next();
  WCHAR text[64];
  EXPECT_FALSE(RtouGetSockClientAddressW(server_, a.message, text, 64));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_NO_CLIENT_ADDRESS);
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  EXPECT_EQ(local.wait(), 0);

  // Giving the client an address makes it connect over TCP, so this message has a client address
  // while the first one had none.
  testkit::ChildProcess remote = StartClient("srv", "send", "q", 100, 0, "-", "127.0.0.1");
  Arrival b = Next();
  ASSERT_TRUE(RtouGetSockClientAddressW(server_, b.message, text, 64)) << RtouGetLastError();
  EXPECT_EQ(std::u16string(text), u"127.0.0.1");
  EXPECT_EQ(RtouGetLastError(), OU_ERR_UNKNOWN);
  char ansi[64];
  ASSERT_TRUE(RtouGetSockClientAddressA(server_, b.message, ansi, 64));
  EXPECT_STREQ(ansi, "127.0.0.1");
  EXPECT_TRUE(RtouCloseMessage(server_, b.message));
  EXPECT_EQ(remote.wait(), 0);
}

TEST_F(ServerTest, Ipv6ClientAddressComesWithoutBracketsAndPort) {
  Serve(true, u"v6");
  testkit::ChildProcess client = StartClient("v6", "send", "q", 100, 0, "-");
  Arrival a = Next();
  WCHAR text[64];
  ASSERT_TRUE(RtouGetSockClientAddressW(server_, a.message, text, 64)) << RtouGetLastError();
  EXPECT_EQ(std::u16string(text), u"2001:db8::5");
  // A buffer too small for the address with its port cannot take the text.
  EXPECT_FALSE(RtouGetSockClientAddressW(server_, a.message, text, 8));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_ADDRESS_TEXT);
  EXPECT_TRUE(RtouCloseMessage(server_, a.message));
  EXPECT_EQ(client.wait(), 0);
}

// The system reports a write to a pipe that is being closed as ERROR_NO_DATA: the write is repeated on a
// fresh connection, a few times and no more.
TEST_F(ServerTest, WritesMeetingAClosingPipeAreRepeatedAFewTimes) {
  // A million failures outlast the retries, so both calls give up: the first returns null with
  // OU_ERR_WRITE, the second 0xFFFFFFFF.
  winplat::FailNext("WriteFile", ERROR_NO_DATA, 0, 1000000);
  EXPECT_EQ(RtouInitServerW(u"srv"), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);
  EXPECT_EQ(CouCallServerProcEx(7), 0xFFFFFFFFu);
  // The retries are few, so most of the failures are still pending and would hit the writes below.
  winplat::ClearFaults();
  // With one failure the first attempt is lost and a repeat gets through, so the caller sees the
  // normal result.
  winplat::FailNext("WriteFile", ERROR_NO_DATA, 0, 1);
  EXPECT_EQ(CouCallServerProcEx(7), 7 + kProcOffset);
  winplat::FailNext("WriteFile", ERROR_NO_DATA, 0, 1);
  Serve();
}

// The window of a server in window mode: its own thread, its own message loop; it answers every
// delivered request with "win:" + payload and records the wParam it got.
struct WindowHost {
  static constexpr UINT kMessage = 0x8001;  // WM_APP + 1
  // Static because Proc receives no pointer to the host. The test sets the server before it
  // registers the window, and one host at a time can use these fields.
  static inline POU_SERVER_INFO server = nullptr;
  static inline WPARAM seenWParam = 0;
  HWND window = nullptr;
  DWORD threadId = 0;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;

  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != kMessage) return DefWindowProcW(h, msg, wParam, lParam);
    seenWParam = wParam;
    auto* d = reinterpret_cast<POU_WINDOW_DELIVERY>(lParam);
    std::string answer = "win:" + std::string(reinterpret_cast<const char*>(d->payload), d->payloadLength);
    // Answered and closed before Proc returns, on the window's thread and not on the test's.
    RtouResponseMessage(server, d->message, answer.data(), static_cast<DWORD>(answer.size()));
    RtouCloseMessage(server, d->message);
    return 1;
  }
  static DWORD WINAPI Loop(LPVOID p) {
    auto* self = static_cast<WindowHost*>(p);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"OuTestServerWindow";
    // The result is ignored: a second run in the same process finds the class already registered,
    // and that class has the same Proc.
    RegisterClassExW(&wc);
    // A window's messages are handled on the thread that created it, so the window is created,
    // served and destroyed in this function.
    self->window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    self->threadId = GetCurrentThreadId();
    // Set after the window and the thread ID are stored, so both can be read once Start() returns.
    // By then the thread also has the message queue that the destructor posts to.
    SetEvent(self->ready);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (self->window) DestroyWindow(self->window);
    return 0;
  }
  void Start() {
    thread = CreateThread(nullptr, 0, Loop, this, 0, nullptr);
    WaitForSingleObject(ready, INFINITE);
  }
  ~WindowHost() {
    if (thread) {
      // WM_QUIT goes to the thread and not to the window; it makes GetMessageW return 0 and ends
      // the loop. The wait keeps the host alive until Loop has stopped using it.
      PostThreadMessageW(threadId, WM_QUIT, 0, 0);
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
    CloseHandle(ready);
  }
};

TEST_P(EitherBrokerServerTest, WindowModeSendsTheDeliveryRecord) {
  Serve(false);
  WindowHost host;
  WindowHost::server = server_;
  host.Start();
  ASSERT_NE(host.window, nullptr);
  ASSERT_TRUE(RtouSetWindowCallback(server_, host.window, WindowHost::kMessage));
  // Running the client to its end is possible because the window's thread gives the answer. The
  // reply is 4 + 2072 = 2076 bytes, which fits the client's 4096.
  EXPECT_EQ(RunClient("srv", "send", "#2072", 4096, 0, "win:" + Pattern(2072)), 0);
  EXPECT_EQ(WindowHost::seenWParam, 24u);
}

// Derives from the machine fixture and not from BrokerTest, and starts no broker.
class NoBrokerTest : public testkit::MachineTest {};

TEST_F(NoBrokerTest, CallsThatNeedTheBrokerFail) {
  EXPECT_EQ(RtouInitServerW(u"srv"), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_CONNECT);
  EXPECT_EQ(CouCallServerProcEx(7), 0xFFFFFFFFu);
  EXPECT_EQ(RtouOpenSessionByAddrW(u"srv", 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_CONNECT);
  // No broker listens on the TCP port either: the failed connection records nothing.
  EXPECT_EQ(RtouOpenSessionByAddrW(u"srv", 1, u"127.0.0.1", nullptr), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_UNKNOWN);
}

}  // namespace
