// Sending across threads: the window's own thread runs the procedure while it reads its queue, sent
// messages before posted ones, the sender's own window served while it waits, ReplyMessage, time-outs
// against a busy thread, and the end of the wait when the window or its thread goes away.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

class SendTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::SetTimeScale(1);
    testkit::MachineTest::TearDown();
  }
};

constexpr UINT kAdd = WM_APP + 1;

// The window-delivery record a server thread hands to its window: wParam its size, lParam its address.
struct Delivery {
  void* message;
  const BYTE* payload;
  DWORD length;
};

TEST_F(SendTest, AHiddenWindowAnswersASendFromAnotherThread) {
  std::atomic<DWORD> ran_on{0};
  std::atomic<bool> in_send{false};
  Handler handler = [&](HWND, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (msg != kAdd) return std::nullopt;
    ran_on = GetCurrentThreadId();
    in_send = InSendMessage() != FALSE;
    auto* d = reinterpret_cast<const Delivery*>(lp);
    return static_cast<LRESULT>(wp + d->length + d->payload[0]);
  };
  Owner owner(&handler);
  const BYTE payload[] = {7, 0, 0};
  Delivery d{nullptr, payload, sizeof payload};
  struct Case {
    UINT flags;
    UINT timeout;
  } cases[] = {{SMTO_NOTIMEOUTIFNOTHUNG, 0},
               {SMTO_NORMAL, 600000},
               {SMTO_BLOCK, 600000},
               {SMTO_ABORTIFHUNG, 600000},
               {SMTO_ERRORONEXIT | SMTO_NOTIMEOUTIFNOTHUNG, 0}};
  for (const auto& c : cases) {
    DWORD_PTR result = 0;
    ran_on = 0;
    EXPECT_NE(
        SendMessageTimeoutW(owner.hwnd(), kAdd, sizeof d, reinterpret_cast<LPARAM>(&d), c.flags, c.timeout, &result), 0)
        << c.flags;
    EXPECT_EQ(result, sizeof d + 3 + 7) << c.flags;
    EXPECT_EQ(ran_on.load(), owner.tid()) << c.flags;
    EXPECT_TRUE(in_send.load()) << c.flags;
  }
  EXPECT_EQ(SendMessageW(owner.hwnd(), kAdd, 1, reinterpret_cast<LPARAM>(&d)), 1 + 3 + 7);
  // From the owner's own thread it is a plain call.
  Handler own = handler;
  HWND mine = make_window(&own);
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(mine, kAdd, 0, reinterpret_cast<LPARAM>(&d), SMTO_NORMAL, 0, &result), 0);
  EXPECT_EQ(result, 3u + 7u);
  EXPECT_EQ(ran_on.load(), GetCurrentThreadId());
  EXPECT_FALSE(in_send.load());
  DestroyWindow(mine);
  // The window's WM_DESTROY asks the loop to end; GetMessageW then returns 0 with the exit code.
  Handler closing = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_DESTROY) PostQuitMessage(5);
    return std::nullopt;
  };
  Owner closer(&closing);
  EXPECT_TRUE(PostMessageW(closer.hwnd(), WM_CLOSE, 0, 0));
  closer.join();
  EXPECT_EQ(closer.exit_code(), 5);
}

TEST_F(SendTest, SentMessagesRunBeforePostedOnes) {
  std::vector<std::string> order;
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_APP) order.push_back("posted");
    if (msg == kAdd) order.push_back("sent");
    return std::nullopt;
  };
  Owner owner(&handler, [&](HWND h) {
    PostMessageW(h, WM_APP, 0, 0);
    // Wait until the send is queued behind the posted message, then read the queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_SENDMESSAGE);
    MSG m;
    if (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  });
  SendMessageW(owner.hwnd(), kAdd, 0, 0);
  owner.join();
  EXPECT_EQ(order, (std::vector<std::string>{"sent", "posted"}));
}

TEST_F(SendTest, AWaitingSenderServesSendsToItsOwnWindows) {
  Handler mine_handler = [](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == kAdd) return static_cast<LRESULT>(wp * 10);
    return std::nullopt;
  };
  HWND mine = make_window(&mine_handler);
  Handler other_handler = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
    if (msg == kAdd) return SendMessageW(mine, kAdd, wp, 0) + 1;
    return std::nullopt;
  };
  Owner other(&other_handler);
  EXPECT_EQ(SendMessageW(other.hwnd(), kAdd, 4, 0), 41);
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(other.hwnd(), kAdd, 5, 0, SMTO_NOTIMEOUTIFNOTHUNG, 0, &result), 0);
  EXPECT_EQ(result, 51u);
  DestroyWindow(mine);
}

TEST_F(SendTest, ReplyMessageAnswersTheSenderBeforeTheProcedureReturns) {
  Event answered, finished;
  std::atomic<BOOL> second_reply{TRUE};
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != kAdd) return std::nullopt;
    ReplyMessage(42);
    second_reply = ReplyMessage(43);
    answered.wait();  // the sender has its answer while this still runs
    finished.set();
    return 1;
  };
  Owner owner(&handler);
  EXPECT_EQ(SendMessageW(owner.hwnd(), kAdd, 0, 0), 42);
  answered.set();
  EXPECT_TRUE(finished.wait());
  EXPECT_FALSE(second_reply.load());
  EXPECT_FALSE(ReplyMessage(1));  // not inside a sent message
}

// The owner is kept busy inside the procedure of one message; further sends wait behind it.
TEST_F(SendTest, SendsToABusyThreadTimeOut) {
  Event busy, release;
  std::atomic<int> late{0};
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_APP) {
      busy.set();
      release.wait();
    }
    if (msg == kAdd) ++late;
    return std::nullopt;
  };
  Owner owner(&handler);
  PostMessageW(owner.hwnd(), WM_APP, 0, 0);
  ASSERT_TRUE(busy.wait());
  // Five machine seconds without reading its queue make the owner hung; let them pass quickly.
  winplat::SetTimeScale(1000);
  struct Case {
    UINT flags;
    UINT timeout;
  } cases[] = {{SMTO_NORMAL, 1000},
               {SMTO_BLOCK, 1000},
               {SMTO_NOTIMEOUTIFNOTHUNG, 0},
               {SMTO_NOTIMEOUTIFNOTHUNG, 2000},
               {SMTO_ABORTIFHUNG, 600000}};
  for (const auto& c : cases) {
    DWORD_PTR result = 99;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(owner.hwnd(), kAdd, 0, 0, c.flags, c.timeout, &result), 0) << c.flags;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_TIMEOUT}) << c.flags;
  }
  winplat::SetTimeScale(1);
  release.set();
  // Sends that timed out are still delivered, in order, once the thread reads its queue again; only
  // their answers are lost. The abort-if-hung send found the owner hung and was never queued.
  EXPECT_EQ(SendMessageW(owner.hwnd(), WM_NULL, 0, 0), 0);
  EXPECT_EQ(late.load(), 4);
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(owner.hwnd(), kAdd, 0, 0, SMTO_NOTIMEOUTIFNOTHUNG, 0, &result), 0);
  EXPECT_EQ(late.load(), 5);
}

TEST_F(SendTest, TheWaitEndsWhenTheWindowOrItsThreadGoes) {
  struct Case {
    const char* name;
    bool destroy;  // else the thread ends without reading the send
  } cases[] = {{"window destroyed", true}, {"thread ended", false}};
  for (const auto& c : cases) {
    Handler none;
    Owner owner(&none, [&](HWND h) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_SENDMESSAGE);
      if (c.destroy) {
        DestroyWindow(h);
        MSG m;
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
      }
    });
    DWORD_PTR result = 0;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(owner.hwnd(), kAdd, 0, 0, SMTO_NOTIMEOUTIFNOTHUNG | SMTO_ERRORONEXIT, 0, &result), 0)
        << c.name;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE}) << c.name;
    owner.join();
    // The windows of a thread go with it.
    EXPECT_FALSE(IsWindow(owner.hwnd())) << c.name;
    EXPECT_EQ(SendMessageW(owner.hwnd(), kAdd, 0, 0), 0) << c.name;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE}) << c.name;
  }
}

}  // namespace
