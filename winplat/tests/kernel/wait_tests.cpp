// The wait functions: argument rules, wait-any order, atomic wait-all, the 64-handle limit, time-outs
// on the machine clock, thread handles, SignalObjectAndWait and alertable waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "base/clock.h"
#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;

// Checks the wait functions on events, mutexes, semaphores and threads, mostly with a zero
// time-out so that a result shows the state at that moment. Handles made through the fixture go
// into one list, which is closed when the test ends. Where a wait must already be blocked, a test
// starts a thread, waits until it is blocked on a given handle, signals, and then joins the thread
// to get the wait's result.
class WaitTest : public testkit::MachineTest {
 protected:
  // Restoring the scale here rather than in the test that changes it keeps later tests at normal
  // speed even when an assertion ends that test early.
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    winplat::clock::set_scale(1);
    MachineTest::TearDown();
  }
  // The list owns the handle and the caller gets a copy, so later growth of the vector does not
  // affect it. Callers must not close it themselves.
  HANDLE event(BOOL manual, BOOL set) { return handles_.emplace_back(CreateEventW(nullptr, manual, set, nullptr)); }
  std::vector<HANDLE> handles_;
};

TEST_F(WaitTest, ArgumentErrors) {
  HANDLE e = event(TRUE, TRUE);
  HANDLE same[] = {e, e};
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
  handles_.push_back(dup);
  HANDLE aliased[] = {e, dup};
  HANDLE bad[] = {e, reinterpret_cast<HANDLE>(uintptr_t{0x7ff0})};
  std::vector<HANDLE> many(65, e);
  // The event is already set, so a call that missed the argument check would return WAIT_OBJECT_0
  // and not WAIT_FAILED. In the bad handle case the set event comes first, which shows that the
  // whole array is checked before a result is chosen.
  struct Case {
    const char* label;
    DWORD count;
    const HANDLE* handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {"no handles", 0, same, FALSE, ERROR_INVALID_PARAMETER},
      {"65 handles", 65, many.data(), FALSE, ERROR_INVALID_PARAMETER},
      {"NULL array", 1, nullptr, FALSE, ERROR_INVALID_PARAMETER},
      {"bad handle", 2, bad, FALSE, ERROR_INVALID_HANDLE},
      {"same handle twice, wait all", 2, same, TRUE, ERROR_INVALID_PARAMETER},
      {"same object twice, wait all", 2, aliased, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Clears the code left by the previous case, so an old error cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.all, 0), WAIT_FAILED) << c.label;
    EXPECT_EQ(GetLastError(), c.error) << c.label;
  }
  EXPECT_EQ(WaitForMultipleObjects(2, same, FALSE, 0), WAIT_OBJECT_0);  // wait-any accepts repeats
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(WaitTest, WaitAnyReportsTheLowestSignalledIndex) {
  HANDLE h[] = {event(TRUE, FALSE), event(FALSE, FALSE), event(TRUE, FALSE), event(FALSE, FALSE)};
  // Index 3 is set before index 1, so an answer in order of signalling would give 3 first. Both
  // are auto-reset events: the first wait takes 1, the second takes 3, and the third finds
  // nothing.
  SetEvent(h[3]);
  SetEvent(h[1]);
  EXPECT_EQ(WaitForMultipleObjects(4, h, FALSE, 0), WAIT_OBJECT_0 + 1);  // consumes h[1] only
  EXPECT_EQ(WaitForMultipleObjects(4, h, FALSE, 0), WAIT_OBJECT_0 + 3);
  EXPECT_EQ(WaitForMultipleObjects(4, h, FALSE, 0), WAIT_TIMEOUT);
}

TEST_F(WaitTest, WaitAllTakesAllOrNothing) {
  HANDLE a = event(FALSE, TRUE);
  HANDLE b = event(FALSE, FALSE);
  HANDLE both[] = {a, b};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0) << "a failed wait-all consumed a";

  // A blocked wait-all does not take a while b stays unset...
  HANDLE waiter = kernel_test::start([&] { return WaitForMultipleObjects(2, both, TRUE, kLong); });
  // Without this step the main thread could take the event before the waiter had started, and the
  // test would show nothing about a blocked wait-all.
  ASSERT_TRUE(kernel_test::until_blocked(a, 1));
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // ...and takes both once both are set.
  SetEvent(a);
  SetEvent(b);
  EXPECT_EQ(kernel_test::join(waiter), WAIT_OBJECT_0);
  // Both events are auto-reset, so these time-outs show that the successful wait-all reset each of
  // them.
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);
}

TEST_F(WaitTest, SixtyFourHandlesIsTheLimit) {
  std::vector<HANDLE> h;
  for (int i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) h.push_back(event(TRUE, FALSE));
  EXPECT_EQ(WaitForMultipleObjects(64, h.data(), FALSE, 0), WAIT_TIMEOUT);
  // Signals the last slot alone, so the answer must be the highest index a wait can report, 63.
  SetEvent(h[63]);
  EXPECT_EQ(WaitForMultipleObjects(64, h.data(), FALSE, 0), WAIT_OBJECT_0 + 63);
  for (HANDLE e : h) SetEvent(e);
  EXPECT_EQ(WaitForMultipleObjects(64, h.data(), TRUE, 0), WAIT_OBJECT_0);
}

TEST_F(WaitTest, TimeOutRunsOnTheMachineClock) {
  HANDLE e = event(TRUE, FALSE);
  winplat::clock::set_scale(1000);
  uint64_t before = winplat::clock::tick_ms();
  EXPECT_EQ(WaitForSingleObject(e, 10000), WAIT_TIMEOUT);
  // The elapsed time is read from the same scaled clock as the time-out, so the check holds
  // whatever real time has passed.
  EXPECT_GE(winplat::clock::tick_ms() - before, 10000u);
  HANDLE two[] = {e, event(FALSE, FALSE)};
  EXPECT_EQ(WaitForMultipleObjects(2, two, TRUE, 5000), WAIT_TIMEOUT);
}

TEST_F(WaitTest, ThreadHandleIsSignalledWhenTheThreadEnds) {
  HANDLE go = event(TRUE, FALSE);
  HANDLE t = kernel_test::start([&] { return WaitForSingleObject(go, kLong); });
  // The thread cannot have ended yet, because it is blocked on an event that is still unset.
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);  // stays signalled
  // The exit code is the thread's own wait result, so this also confirms that the event released
  // it and not a time-out.
  EXPECT_EQ(kernel_test::join(t), WAIT_OBJECT_0);
  // The current thread never ends while it waits for itself.
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(GetCurrentProcess(), 0), WAIT_TIMEOUT);
}

TEST_F(WaitTest, SignalObjectAndWaitSignalsThenWaits) {
  HANDLE ping = event(FALSE, FALSE);
  HANDLE pong = event(FALSE, FALSE);
  // The echo thread sets the second event only after it has received the first. The call below can
  // therefore succeed only if it signals before it starts to wait.
  HANDLE echo = kernel_test::start([&] {
    DWORD r = WaitForSingleObject(ping, kLong);
    SetEvent(pong);
    return r;
  });
  EXPECT_EQ(SignalObjectAndWait(ping, pong, kLong, FALSE), WAIT_OBJECT_0);
  EXPECT_EQ(kernel_test::join(echo), WAIT_OBJECT_0);

  // In each case the signal half fails. The second event was reset by the wait above, so a call
  // that went on to wait would give WAIT_TIMEOUT, which differs from the expected WAIT_FAILED.
  struct Case {
    const char* label;
    HANDLE signal;
    DWORD error;
  } cases[] = {
      {"unowned mutex", handles_.emplace_back(CreateMutexW(nullptr, FALSE, nullptr)), ERROR_NOT_OWNER},
      {"full semaphore", handles_.emplace_back(CreateSemaphoreW(nullptr, 1, 1, nullptr)), ERROR_TOO_MANY_POSTS},
      {"thread", GetCurrentThread(), ERROR_INVALID_HANDLE},
      {"bad handle", reinterpret_cast<HANDLE>(uintptr_t{0x7ff0}), ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SignalObjectAndWait(c.signal, pong, 0, FALSE), WAIT_FAILED) << c.label;
    EXPECT_EQ(GetLastError(), c.error) << c.label;
  }
}

std::atomic<ULONG_PTR> g_apc_value{0};
// Runs on the thread the APC was queued to, which may not be the one that reads the value, hence
// the atomic.
void WINAPI record_apc(ULONG_PTR value) { g_apc_value = value; }

TEST_F(WaitTest, AlertableWaitRunsQueuedApcs) {
  HANDLE never = event(TRUE, FALSE);
  g_apc_value = 0;
  ASSERT_NE(QueueUserAPC(record_apc, GetCurrentThread(), 5), 0u);
  EXPECT_EQ(WaitForSingleObject(never, 0), WAIT_TIMEOUT);  // not alertable: the APC waits
  EXPECT_EQ(g_apc_value.load(), 0u);
  // The event is never set, so only the pending APC can end this wait, and its value must be
  // stored by the time the wait returns.
  EXPECT_EQ(WaitForSingleObjectEx(never, kLong, TRUE), WAIT_IO_COMPLETION);
  EXPECT_EQ(g_apc_value.load(), 5u);

  DWORD id = 0;
  HANDLE sleeper = kernel_test::start([&] { return WaitForSingleObjectEx(never, kLong, TRUE); }, 0, &id);
  // Makes sure the APC reaches a thread already inside its alertable wait, unlike the first half,
  // where it was queued beforehand.
  ASSERT_TRUE(kernel_test::until_blocked(never, 1));
  EXPECT_NE(QueueUserAPC(record_apc, sleeper, 9), 0u);
  EXPECT_EQ(kernel_test::join(sleeper), WAIT_IO_COMPLETION);
  EXPECT_EQ(g_apc_value.load(), 9u);
}

}  // namespace
