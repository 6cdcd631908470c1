// The queue of one thread: posted messages in order, filters, WM_QUIT after everything posted, waits
// on the queue with MsgWaitForMultipleObjects, and timers.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>

#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Exercises the message queue of the test's own thread, mostly without a second thread. Messages
// are posted first and then read back with GetMessageW, PeekMessageW or the MsgWait functions, so
// order, filters and wake-up conditions can be checked exactly. Timers run on the machine's clock,
// which the test moves by hand, so periods of minutes pass at once. Each test takes out what it
// posted, or destroys the windows that the messages were for.
class MessageTest : public testkit::MachineTest {};

// Reads until GetMessageW returns 0 for WM_QUIT or -1 for an error, and keeps that last message in
// the list too. A quit request must be pending before the call, or it waits forever once the queue
// is empty.
std::vector<std::pair<UINT, WPARAM>> drain() {
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG m;
  for (;;) {
    BOOL r = GetMessageW(&m, nullptr, 0, 0);
    got.emplace_back(m.message, m.wParam);
    if (r <= 0) return got;
  }
}

TEST_F(MessageTest, PostedMessagesComeInOrderAndWmQuitAfterAllOfThem) {
  Handler none;
  HWND h = make_window(&none);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(PostMessageW(h, WM_APP, 1, 0));
  EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 2, 0));
  EXPECT_TRUE(PostMessageW(nullptr, WM_APP + 1, 3, 0));  // NULL: a message for the thread
  // PostQuitMessage notes a request instead of queueing a message, so the WM_APP + 2 posted after
  // it is still delivered before WM_QUIT.
  PostQuitMessage(9);
  EXPECT_TRUE(PostMessageW(h, WM_APP + 2, 4, 0));
  auto got = drain();
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{
                     {WM_APP, 1}, {WM_USER, 2}, {WM_APP + 1, 3}, {WM_APP + 2, 4}, {WM_QUIT, 9}}));
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));  // the quit request was taken
  DestroyWindow(h);
}

TEST_F(MessageTest, PeekMessageFiltersAndLeavesWhatItDoesNotRemove) {
  Handler none;
  HWND a = make_window(&none), b = make_window(&none);
  PostMessageW(a, WM_APP, 1, 0);
  PostMessageW(b, WM_APP + 5, 2, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP + 7, 3, 0);
  struct Case {
    HWND hwnd;
    UINT min, max;
    // The posted wParams are 1, 2 and 3, so 0 is free to stand for no match.
    WPARAM expected;  // 0: nothing
  } cases[] = {
      {nullptr, 0, 0, 1},
      {b, 0, 0, 2},
      {nullptr, WM_APP + 1, WM_APP + 10, 2},
      {reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, 3},  // thread messages only
      {a, WM_APP + 1, WM_APP + 10, 0},
  };
  MSG m;
  for (const auto& c : cases) {
    // PM_NOREMOVE leaves the queue as it was, so each case searches the same three messages.
    BOOL found = PeekMessageW(&m, c.hwnd, c.min, c.max, PM_NOREMOVE);
    EXPECT_EQ(found ? m.wParam : 0, c.expected) << c.min;
  }
  // Takes the message from the middle of the queue; the other two keep their order and come out as
  // 1 and 3.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_APP + 5, WM_APP + 5, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  std::vector<WPARAM> rest;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) rest.push_back(m.wParam);
  EXPECT_EQ(rest, (std::vector<WPARAM>{1, 3}));
  DestroyWindow(a);
  EXPECT_FALSE(PeekMessageW(&m, a, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  // GetMessageW reports an error as -1, which counts as true in a plain test of its result.
  EXPECT_EQ(GetMessageW(&m, a, 0, 0), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  DestroyWindow(b);
}

TEST_F(MessageTest, MessagesGoOnlyToThreadsWithAQueue) {
  Event go, done;
  DWORD tid = 0;
  // This thread calls no window or message function that would give it a queue, and the two events
  // keep it alive while the post is tried. The failure is therefore due to the missing queue and
  // not to a thread that has ended.
  std::thread bare([&] {
    tid = GetCurrentThreadId();
    go.set();
    done.wait();
  });
  // The wait also makes sure that tid has been written before it is read.
  ASSERT_TRUE(go.wait());
  EXPECT_FALSE(PostThreadMessageW(tid, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_THREAD_ID});
  done.set();
  bare.join();
  // Pointers below WM_USER cannot travel with a posted message.
  COPYDATASTRUCT data{1, 0, nullptr};
  EXPECT_FALSE(PostMessageW(nullptr, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MESSAGE_SYNC_ONLY});
}

TEST_F(MessageTest, MsgWaitReturnsForHandlesAndForNewInput) {
  Event signalled;
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &signalled.h, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
  // The waiting message was posted, and QS_TIMER does not ask for posted messages, so the wait
  // times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &signalled.h, FALSE, 0, QS_TIMER), WAIT_TIMEOUT);
  // Input is reported as the index after the last handle: with one handle, WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &signalled.h, FALSE, kLong, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  // Once seen, the message no longer counts as new input, unless MWMO_INPUTAVAILABLE asks for any.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &signalled.h, 0, QS_ALLINPUT, 0), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &signalled.h, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
  signalled.set();
  // The message is still in the queue but already seen, so the handle, index 0, is what ends this
  // wait.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &signalled.h, FALSE, kLong, QS_ALLINPUT), WAIT_OBJECT_0);
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777));
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &bogus, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  // Removes the message posted above, which the peeks had left in the queue.
  EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, TimersFireAsWmTimerOnTheMachineClock) {
  Handler none;
  HWND h = make_window(&none);
  // A TIMERPROC is a plain function pointer, so the lambda cannot capture; it reaches this
  // variable because it is static.
  static UINT_PTR proc_id = 0;
  TIMERPROC proc = [](HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) proc_id = id;
  };
  EXPECT_NE(SetTimer(h, 5, 60000, nullptr), 0u);
  // Without a window the passed id is not used: the system makes one up and returns it, and
  // KillTimer needs that value later.
  UINT_PTR thread_timer = SetTimer(nullptr, 0, 120000, proc);
  ASSERT_NE(thread_timer, 0u);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // At 60001 ms the window's 60000 ms timer is due and the thread's 120000 ms timer is not, so
  // exactly one message comes.
  winplat::AdvanceClock(60001);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT{WM_TIMER});
  EXPECT_EQ(m.hwnd, h);
  EXPECT_EQ(m.wParam, 5u);
  // One WM_TIMER per period, however long the queue was not read.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // The clock has now moved 120001 ms in total, which makes the window's second period and the
  // thread timer's first one due together. Collecting them in a map leaves their order open.
  winplat::AdvanceClock(60000);
  std::map<HWND, UINT_PTR> fired;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT{WM_TIMER});
    fired[m.hwnd] = m.wParam;
    // Dispatching is what calls proc for the thread timer; taking the message from the queue alone
    // does not.
    DispatchMessageW(&m);
  }
  EXPECT_EQ(fired, (std::map<HWND, UINT_PTR>{{h, 5}, {nullptr, thread_timer}}));
  EXPECT_EQ(proc_id, thread_timer);
  EXPECT_TRUE(KillTimer(h, 5));
  EXPECT_TRUE(KillTimer(nullptr, thread_timer));
  // The timer is already gone, so a second kill finds nothing.
  EXPECT_FALSE(KillTimer(h, 5));
  winplat::AdvanceClock(200000);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // GetMessageW waits for the next due timer.
  winplat::SetTimeScale(1000);
  // With the clock 1000 times faster, the 10000 ms period takes about 10 ms of real waiting.
  EXPECT_NE(SetTimer(h, 6, 10000, nullptr), 0u);
  ASSERT_TRUE(GetMessageW(&m, h, 0, 0));
  winplat::SetTimeScale(1);
  EXPECT_EQ(m.message, UINT{WM_TIMER});
  EXPECT_EQ(m.wParam, 6u);
  KillTimer(h, 6);
  DestroyWindow(h);
}

}  // namespace
