// Semaphores: counts, the maximum, previous counts.
#include <gtest/gtest.h>
#include <windows.h>

#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

class SemaphoreTest : public testkit::MachineTest {};

TEST_F(SemaphoreTest, WaitsTakeTheCountAndReleasesRestoreIt) {
  HANDLE s = CreateSemaphoreW(nullptr, 2, 3, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);

  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 0);
  previous = -1;
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(s, 3, &previous));  // 1 + 3 > 3
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));  // the failed release changed nothing
  EXPECT_EQ(previous, 1);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0) << i;
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  CloseHandle(s);
}

TEST_F(SemaphoreTest, ReleaseOfSeveralWakesAsManyWaiters) {
  HANDLE s = CreateSemaphoreW(nullptr, 0, 10, nullptr);
  HANDLE threads[3];
  for (auto& t : threads) t = kernel_test::start([&] { return WaitForSingleObject(s, kernel_test::kLong); });
  ASSERT_TRUE(kernel_test::until_blocked(s, 3));
  EXPECT_TRUE(ReleaseSemaphore(s, 3, nullptr));
  for (HANDLE t : threads) EXPECT_EQ(kernel_test::join(t), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  CloseHandle(s);
}

TEST_F(SemaphoreTest, InvalidCountsAreRejected) {
  struct Case {
    LONG initial, maximum;
  } cases[] = {{-1, 1}, {2, 1}, {0, 0}, {0, -5}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  HANDLE s = CreateSemaphoreExW(nullptr, 0, 1, nullptr, 0, SEMAPHORE_ALL_ACCESS);
  for (LONG n : {0, -1}) {
    EXPECT_FALSE(ReleaseSemaphore(s, n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_FALSE(ReleaseSemaphore(event, 1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
  CloseHandle(s);
}

}  // namespace
