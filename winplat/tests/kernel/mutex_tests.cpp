// Mutexes: recursive ownership, ERROR_NOT_OWNER, abandonment however the owner ends.
#include <gtest/gtest.h>
#include <process.h>
#include <windows.h>

#include <thread>

#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;

class MutexTest : public testkit::MachineTest {};

TEST_F(MutexTest, OwnershipIsRecursiveAndCounted) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  // Another thread cannot take it, nor release it, while it is held three times.
  HANDLE other = kernel_test::start([&] {
    DWORD r = WaitForSingleObject(m, 0);
    SetLastError(0);
    BOOL released = ReleaseMutex(m);
    return r == WAIT_TIMEOUT && !released && GetLastError() == ERROR_NOT_OWNER ? 0u : 1u;
  });
  EXPECT_EQ(kernel_test::join(other), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReleaseMutex(m)) << i;
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  // Free now: another thread takes it.
  HANDLE taker = kernel_test::start([&] {
    DWORD r = WaitForSingleObject(m, 0);
    ReleaseMutex(m);
    return r;
  });
  EXPECT_EQ(kernel_test::join(taker), WAIT_OBJECT_0);
  CloseHandle(m);
}

TEST_F(MutexTest, ExFormTakesInitialOwnerFlag) {
  HANDLE m = CreateMutexExW(nullptr, nullptr, CREATE_MUTEX_INITIAL_OWNER, MUTEX_ALL_ACCESS);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  CloseHandle(m);
  EXPECT_EQ(CreateMutexExW(nullptr, nullptr, 2, MUTEX_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

DWORD WINAPI take_and_return(LPVOID m) {
  WaitForSingleObject(m, 0);
  return 0;
}
DWORD WINAPI take_and_exit_thread(LPVOID m) {
  WaitForSingleObject(m, 0);
  ExitThread(7);
}
unsigned __stdcall take_and_endthreadex(void* m) {
  WaitForSingleObject(m, 0);
  _endthreadex(8);
}

HANDLE start_win(LPTHREAD_START_ROUTINE f, HANDLE m) { return CreateThread(nullptr, 0, f, m, 0, nullptr); }
HANDLE start_crt(HANDLE m) {
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, take_and_endthreadex, m, 0, nullptr));
}

// However its owner ends, the next thread to wait gets WAIT_ABANDONED and owns the mutex.
TEST_F(MutexTest, OwnerEndingAbandonsTheMutex) {
  struct Case {
    const char* label;
    void (*end_owner)(HANDLE m);
  } cases[] = {
      {"return", [](HANDLE m) { kernel_test::join(start_win(take_and_return, m)); }},
      {"ExitThread", [](HANDLE m) { EXPECT_EQ(kernel_test::join(start_win(take_and_exit_thread, m)), 7u); }},
      {"_endthreadex", [](HANDLE m) { EXPECT_EQ(kernel_test::join(start_crt(m)), 8u); }},
      {"host thread", [](HANDLE m) { std::thread([m] { WaitForSingleObject(m, 0); }).join(); }},
  };
  for (const auto& c : cases) {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    c.end_owner(m);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED) << c.label;
    EXPECT_TRUE(ReleaseMutex(m)) << c.label;  // the abandoned wait gave ownership
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << c.label;  // reported once
    EXPECT_TRUE(ReleaseMutex(m)) << c.label;
    CloseHandle(m);
  }
}

TEST_F(MutexTest, AbandonmentWakesABlockedWaiter) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE owner = kernel_test::start([&] {
    WaitForSingleObject(m, 0);
    WaitForSingleObject(go, kLong);
    return 0u;
  });
  ASSERT_TRUE(kernel_test::until_blocked(go, 1));
  HANDLE waiter = kernel_test::start([&] {
    DWORD r = WaitForSingleObject(m, kLong);
    ReleaseMutex(m);
    return r;
  });
  ASSERT_TRUE(kernel_test::until_blocked(m, 1));
  SetEvent(go);
  kernel_test::join(owner);
  EXPECT_EQ(kernel_test::join(waiter), WAIT_ABANDONED);
  CloseHandle(go);
  CloseHandle(m);
}

TEST_F(MutexTest, AbandonedMutexReportedAtItsIndex) {
  HANDLE unset1 = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE unset2 = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  kernel_test::join(start_win(take_and_return, m));

  HANDLE any[] = {unset1, unset2, m};
  EXPECT_EQ(WaitForMultipleObjects(3, any, FALSE, 0), WAIT_ABANDONED_0 + 2);
  EXPECT_TRUE(ReleaseMutex(m));

  kernel_test::join(start_win(take_and_return, m));
  HANDLE all[] = {set, m};
  EXPECT_EQ(WaitForMultipleObjects(2, all, TRUE, 0), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(m));
  for (HANDLE h : {unset1, unset2, set, m}) CloseHandle(h);
}

}  // namespace
