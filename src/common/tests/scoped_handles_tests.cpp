// The scoped owners release what they hold exactly once, through the system's own release calls.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winddi.h>
#include <winplat/gdi_control.h>
#include <winplat/registry_control.h>

#include <utility>

#include "common/scoped_handles.h"
#include "testkit/allocations.h"
#include "testkit/machine_test.h"

namespace {

class ScopedHandlesTest : public testkit::MachineTest {};

TEST_F(ScopedHandlesTest, KeysCloseWhenTheirOwnerGoes) {
  size_t before = winplat::RegistryOpenKeyCount();
  {
    ScopedKey key;
    ASSERT_EQ(OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_READ, key), ERROR_SUCCESS);
    EXPECT_TRUE(key);
    EXPECT_EQ(winplat::RegistryOpenKeyCount(), before + 1);
  }
  EXPECT_EQ(winplat::RegistryOpenKeyCount(), before);
}

TEST_F(ScopedHandlesTest, AFailedOpenLeavesTheOwnerEmptyAndAnswersTheRegistryCode) {
  ScopedKey key;
  ASSERT_EQ(OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE", KEY_READ, key), ERROR_SUCCESS);
  size_t held = winplat::RegistryOpenKeyCount();
  // Opening another key into the same owner releases the one it held, whatever the outcome.
  EXPECT_EQ(OpenKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\No Such Key", KEY_READ, key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(key);
  EXPECT_EQ(winplat::RegistryOpenKeyCount(), held - 1);
}

TEST_F(ScopedHandlesTest, AMovedHandleIsClosedOnceByItsLastOwner) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    ScopedHandle first(raw);
    ScopedHandle second(std::move(first));
    EXPECT_EQ(second.get(), raw);
    ScopedHandle third;
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_EQ(WaitForSingleObject(raw, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still open
  }
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(raw));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Stands in for a system handle and counts its releases, so a second release would show.
int countedReleases = 0;
struct Counted {
  using Handle = int;
  static constexpr int kNone = 0;
  static bool Valid(int handle) { return handle != 0; }
  static bool Release(int) {
    ++countedReleases;
    return true;
  }
};

TEST_F(ScopedHandlesTest, OwnershipMovesAndEachHandleIsReleasedOnce) {
  countedReleases = 0;
  {
    Scoped<Counted> first(7);
    Scoped<Counted> second(std::move(first));
    Scoped<Counted> third(8);
    third = std::move(second);  // lets 8 go, takes 7
    EXPECT_EQ(countedReleases, 1);
    EXPECT_EQ(third.get(), 7);
  }
  EXPECT_EQ(countedReleases, 2);
}

TEST_F(ScopedHandlesTest, CloseAnswersTheReleaseResult) {
  ScopedHandle none(INVALID_HANDLE_VALUE);  // what CreateFileW answers on failure holds nothing
  EXPECT_FALSE(none);
  EXPECT_TRUE(none.Close());

  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  ASSERT_TRUE(CloseHandle(raw));
  ScopedHandle stale(raw);
  EXPECT_FALSE(stale.Close());  // the system refused: the caller sees it
  EXPECT_FALSE(stale);
  EXPECT_TRUE(stale.Close());  // and nothing is released twice
}

TEST_F(ScopedHandlesTest, ReleaseGivesUpOwnershipWithoutClosing) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    ScopedHandle owner(raw);
    EXPECT_EQ(owner.release(), raw);
  }
  EXPECT_TRUE(CloseHandle(raw));
}

TEST_F(ScopedHandlesTest, BlocksComeFromAndGoBackToThePlatformHeaps) {
  testkit::AllocationWatch watch;
  {
    HeapBlock<BYTE> heap = AllocHeapBlock<BYTE>(64);
    GlobalBlock<BYTE> global = AllocGlobalBlock<BYTE>(32);
    ASSERT_TRUE(heap);
    ASSERT_TRUE(global);
    EXPECT_EQ(heap.get()[63], 0);  // zero-filled
    EXPECT_EQ(global.get()[31], 0);
    EXPECT_EQ(watch.process_heap(), (testkit::AllocationDelta{1, 64}));
    EXPECT_EQ(watch.global(), (testkit::AllocationDelta{1, 32}));
    ScopedLocal<> descriptor;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;SY)", SDDL_REVISION_1,
                                                                     descriptor.put(), nullptr));
    EXPECT_EQ(watch.local().blocks, 1);
  }
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(ScopedHandlesTest, SurfacesAreUnlockedAndDeletedOnce) {
  HSURF surface = nullptr;
  {
    ScopedSurface bitmap(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{16, 4}, 2, BMF_1BPP, BMF_TOPDOWN, nullptr)));
    ASSERT_TRUE(bitmap);
    surface = bitmap.get();
    ScopedSurfaceLock lock(EngLockSurface(surface));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(winplat::QuerySurface(surface).has_value());
    EXPECT_EQ(winplat::QuerySurface(surface)->locks, 1);
    lock.reset();
    EXPECT_EQ(winplat::QuerySurface(surface)->locks, 0);
    lock.reset(EngLockSurface(surface));
  }
  EXPECT_FALSE(winplat::QuerySurface(surface).has_value());
  EXPECT_FALSE(EngDeleteSurface(surface));  // already gone

  ScopedSurface kept(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 1}, 1, BMF_1BPP, BMF_TOPDOWN, nullptr)));
  ASSERT_TRUE(kept);
  HSURF raw = kept.release();
  EXPECT_TRUE(winplat::QuerySurface(raw).has_value());
  EXPECT_TRUE(EngDeleteSurface(raw));
}

// An interface bound from a library at run time releases through the function it was given.
int releases = 0;
LONG WINAPI CountRelease(HKEY) {
  ++releases;
  return ERROR_SUCCESS;
}

TEST_F(ScopedHandlesTest, BoundHandlesReleaseThroughTheirOwnFunction) {
  releases = 0;
  {
    ScopedBound<HKEY, LONG> empty(CountRelease);
    ScopedBound<HKEY, LONG> held(CountRelease, reinterpret_cast<HKEY>(0x40));
    *held.put() = reinterpret_cast<HKEY>(0x44);  // put releases the one held first
    EXPECT_EQ(releases, 1);
  }
  EXPECT_EQ(releases, 2);
}

}  // namespace
