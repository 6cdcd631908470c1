// Events: manual and auto reset, initial state, PulseEvent.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;

class EventTest : public testkit::MachineTest {};

TEST_F(EventTest, ResetModeDecidesWhetherAWaitConsumesTheSignal) {
  struct Case {
    const char* label;
    HANDLE (*make)();
    DWORD first, second;  // two polls after SetEvent
  } cases[] = {
      {"auto", [] { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual", [] { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto Ex", [] { return CreateEventExW(nullptr, nullptr, 0, EVENT_ALL_ACCESS); }, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual Ex", [] { return CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET, EVENT_ALL_ACCESS); },
       WAIT_OBJECT_0, WAIT_OBJECT_0},
  };
  for (const auto& c : cases) {
    HANDLE e = c.make();
    ASSERT_NE(e, nullptr) << c.label;
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << c.label;
    EXPECT_TRUE(SetEvent(e)) << c.label;
    EXPECT_EQ(WaitForSingleObject(e, 0), c.first) << c.label;
    EXPECT_EQ(WaitForSingleObject(e, 0), c.second) << c.label;
    EXPECT_TRUE(ResetEvent(e)) << c.label;
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << c.label;
    CloseHandle(e);
  }
}

TEST_F(EventTest, InitialStateAndFlags) {
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE set_ex = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET, 0);
  EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(set_ex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(set_ex, 0), WAIT_OBJECT_0);
  CloseHandle(set);
  CloseHandle(set_ex);

  EXPECT_EQ(CreateEventExW(nullptr, nullptr, 0x4, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE with_sa = CreateEventW(&sa, FALSE, FALSE, nullptr);
  EXPECT_NE(with_sa, nullptr);
  CloseHandle(with_sa);
}

TEST_F(EventTest, BadHandlesFailWithInvalidHandle) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  for (HANDLE h : {static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(uintptr_t{0x7ff0}), mutex}) {
    SetLastError(0);
    EXPECT_FALSE(SetEvent(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ResetEvent(h));
    EXPECT_FALSE(PulseEvent(h));
  }
  CloseHandle(mutex);
}

// PulseEvent releases the threads waiting at that moment (all for manual reset, one for auto reset)
// and leaves the event unsignalled.
TEST_F(EventTest, PulseReleasesCurrentWaitersThenResets) {
  struct Case {
    BOOL manual;
    int released;
  } cases[] = {{TRUE, 3}, {FALSE, 1}};
  for (const auto& c : cases) {
    HANDLE e = CreateEventW(nullptr, c.manual, FALSE, nullptr);
    EXPECT_TRUE(PulseEvent(e));  // nobody waiting: nothing happens
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);

    std::atomic<int> woke{0};
    std::vector<HANDLE> threads;
    for (int i = 0; i < 3; ++i)
      threads.push_back(kernel_test::start([&] {
        DWORD r = WaitForSingleObject(e, kLong);
        if (r == WAIT_OBJECT_0) ++woke;
        return r;
      }));
    ASSERT_TRUE(kernel_test::until_blocked(e, 3));
    EXPECT_TRUE(PulseEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "manual=" << c.manual;
    if (c.released == 3) {
      EXPECT_EQ(WaitForMultipleObjects(3, threads.data(), TRUE, kLong), WAIT_OBJECT_0);
    } else {
      DWORD first = WaitForMultipleObjects(3, threads.data(), FALSE, kLong);
      ASSERT_LT(first, 3u);
      EXPECT_TRUE(kernel_test::until_blocked(e, 2));
      EXPECT_EQ(woke.load(), 1);
      SetEvent(e);
      SetEvent(e);
    }
    for (HANDLE t : threads) EXPECT_EQ(kernel_test::join(t), WAIT_OBJECT_0);
    EXPECT_EQ(woke.load(), 3);
    CloseHandle(e);
  }
}

TEST_F(EventTest, AutoResetSetReleasesExactlyOneWaiter) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> woke{0};
  std::vector<HANDLE> threads;
  for (int i = 0; i < 2; ++i)
    threads.push_back(kernel_test::start([&] {
      DWORD r = WaitForSingleObject(e, kLong);
      ++woke;
      return r;
    }));
  ASSERT_TRUE(kernel_test::until_blocked(e, 2));
  SetEvent(e);
  ASSERT_LT(WaitForMultipleObjects(2, threads.data(), FALSE, kLong), 2u);
  EXPECT_EQ(woke.load(), 1);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // the signal went to the waiter
  SetEvent(e);
  for (HANDLE t : threads) EXPECT_EQ(kernel_test::join(t), WAIT_OBJECT_0);
  CloseHandle(e);
}

}  // namespace
