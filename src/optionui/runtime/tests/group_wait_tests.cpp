/*
 * Tests a wait that takes more handles than the 64 the system allows in one call. Larger sets are
 * split into groups of 63 handles, and a shared event lets one group stop the others. The tests
 * therefore pick indexes around multiples of 63 and check that results are turned back into
 * positions in the caller's array. The fixture owns the events and closes them after each test.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>

#include <vector>

#include "optionui/runtime/ou_core.h"
#include "testkit/machine_test.h"

namespace {

class GroupWait : public testkit::MachineTest {
 protected:
  void Make(size_t count) {
    // Manual-reset events, so a signal stays until a test resets it.
    for (size_t i = 0; i < count; ++i) {
      handles_.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
      ASSERT_NE(handles_.back(), nullptr);
    }
  }
  void TearDown() override {
    for (HANDLE h : handles_) CloseHandle(h);
    testkit::MachineTest::TearDown();
  }
  DWORD Wait(BOOL all, DWORD ms) {
    return CouWaitForMultipleObjects(static_cast<DWORD>(handles_.size()), handles_.data(), all, ms);
  }
  // A mutex whose owner thread ended without releasing it.
  HANDLE AbandonedMutex() {
    HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE); }, m, 0,
        nullptr);
    // Returns only after the thread has ended, since the mutex counts as abandoned from then on.
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return m;
  }
  std::vector<HANDLE> handles_;
};

TEST_F(GroupWait, AnyHandleReportsItsIndexAcrossGroups) {
  Make(130);
  // 62 ends the first group, 63 starts the second, 127 lies in the third, which starts at 126, and
  // 129 is the last handle.
  for (DWORD index : {0u, 62u, 63u, 127u, 129u}) {
    SetEvent(handles_[index]);
    EXPECT_EQ(Wait(FALSE, INFINITE), WAIT_OBJECT_0 + index) << index;
    ResetEvent(handles_[index]);
  }
}

TEST_F(GroupWait, SeveralSignalledGroupsReportOneOfTheirHandles) {
  Make(130);
  // 128 is in the third group and 64 in the second, so two groups compete.
  SetEvent(handles_[128]);
  SetEvent(handles_[64]);
  // A group that sees the shared event first stops without naming its own handle, so either may win.
  for (int i = 0; i < 20; ++i) {
    DWORD r = Wait(FALSE, INFINITE);
    EXPECT_TRUE(r == WAIT_OBJECT_0 + 64 || r == WAIT_OBJECT_0 + 128) << r;
  }
}

TEST_F(GroupWait, TimeOutWhenNothingIsSignalled) {
  Make(130);
  EXPECT_EQ(Wait(FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Wait(TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Speeds up the machine's clock for the 5000 ms wait; it is set back to 1 afterwards.
  winplat::SetTimeScale(1000);
  EXPECT_EQ(Wait(FALSE, 5000), static_cast<DWORD>(WAIT_TIMEOUT));
  winplat::SetTimeScale(1);
}

TEST_F(GroupWait, WaitAllNeedsEveryHandle) {
  Make(130);
  // The first two groups are complete, and only 127 in the third holds the result back.
  for (size_t i = 0; i < handles_.size(); ++i)
    if (i != 127) SetEvent(handles_[i]);
  EXPECT_EQ(Wait(TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  SetEvent(handles_[127]);
  EXPECT_EQ(Wait(TRUE, 0), WAIT_OBJECT_0);
}

TEST_F(GroupWait, AbandonedMutexIsReportedByItsIndex) {
  Make(130);
  CloseHandle(handles_[100]);
  handles_[100] = AbandonedMutex();
  EXPECT_EQ(Wait(FALSE, INFINITE), WAIT_ABANDONED_0 + 100);

  // The wait above has already taken the first mutex, so a fresh abandoned one is put in its
  // place.
  CloseHandle(handles_[100]);
  handles_[100] = AbandonedMutex();
  for (size_t i = 0; i < handles_.size(); ++i)
    if (i != 100) SetEvent(handles_[i]);
  // Waiting for all, the system names no particular handle of a group, but the index lies in the
  // abandoned mutex's group (handles 63..125), not in the first one.
  DWORD all = Wait(TRUE, INFINITE);
  EXPECT_GE(all, WAIT_ABANDONED_0 + 63);
  EXPECT_LT(all, WAIT_ABANDONED_0 + 126);
}

TEST_F(GroupWait, AtMostSixtyFourGroups) {
  // 64 groups of 63 make 4032 handles, with 4031 as the last index. One handle more would need a
  // 65th group and is refused as an invalid parameter.
  Make(4033);
  SetEvent(handles_[4031]);
  EXPECT_EQ(CouWaitForMultipleObjects(4032, handles_.data(), FALSE, INFINITE), WAIT_OBJECT_0 + 4031);
  SetLastError(0);
  EXPECT_EQ(CouWaitForMultipleObjects(4033, handles_.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(GroupWait, SixtyFourOrFewerIsTheSystemWait) {
  Make(64);
  SetEvent(handles_[63]);
  EXPECT_EQ(Wait(FALSE, 0), WAIT_OBJECT_0 + 63);
  // 65 null handles are just enough to need groups, and the failure inside a group must reach the
  // caller.
  HANDLE bad[65] = {};
  EXPECT_EQ(CouWaitForMultipleObjects(65, bad, FALSE, 0), WAIT_FAILED);
}

}  // namespace
