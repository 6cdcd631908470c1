// Global and Local handle memory: moveable handles, lock counts, reallocation, bad handles, faults.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/memory_control.h>

#include <cstring>

#include "testkit/allocations.h"
#include "testkit/machine_test.h"

using testkit::AllocationDelta;

namespace {

// The Global and Local families take the same flag values and behave alike.
struct Family {
  const char* name;
  HGLOBAL (*alloc)(UINT, SIZE_T);
  HGLOBAL (*realloc)(HGLOBAL, SIZE_T, UINT);
  HGLOBAL (*free)(HGLOBAL);
  SIZE_T (*size)(HGLOBAL);
  LPVOID (*lock)(HGLOBAL);
  BOOL (*unlock)(HGLOBAL);
  HGLOBAL (*handle)(LPCVOID);
  UINT (*flags)(HGLOBAL);
  UINT discardable;
  AllocationDelta (testkit::AllocationWatch::*delta)() const;
};

const Family kFamilies[] = {
    {"Global", GlobalAlloc, GlobalReAlloc, GlobalFree, GlobalSize, GlobalLock, GlobalUnlock, GlobalHandle, GlobalFlags,
     GMEM_DISCARDABLE, &testkit::AllocationWatch::global},
    {"Local", LocalAlloc, LocalReAlloc, LocalFree, LocalSize, LocalLock, LocalUnlock, LocalHandle, LocalFlags,
     LMEM_DISCARDABLE, &testkit::AllocationWatch::local},
};

bool all_bytes(const void* p, size_t n, unsigned char value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

}  // namespace

class MemoryTest : public testkit::MachineTest {};

TEST_F(MemoryTest, FlagValuesAreTheDocumentedOnes) {
  EXPECT_EQ(GMEM_FIXED, 0);
  EXPECT_EQ(GMEM_MOVEABLE, 2);
  EXPECT_EQ(GMEM_ZEROINIT, 0x40);
  EXPECT_EQ(GMEM_MODIFY, 0x80);
  EXPECT_EQ(GHND, 0x42);
  EXPECT_EQ(GPTR, 0x40);
  EXPECT_EQ(LHND, 0x42);
  EXPECT_EQ(LPTR, 0x40);
  EXPECT_EQ(LMEM_DISCARDABLE, 0xF00);
  EXPECT_EQ(GMEM_INVALID_HANDLE, 0x8000);
  EXPECT_EQ(HEAP_NO_SERIALIZE, 1);
  EXPECT_EQ(HEAP_GENERATE_EXCEPTIONS, 4);
  EXPECT_EQ(HEAP_ZERO_MEMORY, 8);
  EXPECT_EQ(HEAP_REALLOC_IN_PLACE_ONLY, 0x10);
}

TEST_F(MemoryTest, MoveableBlocksLockUnlockAndMapBackToTheirHandle) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    testkit::AllocationWatch watch;
    HGLOBAL h = f.alloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ((watch.*f.delta)(), (AllocationDelta{1, 64}));
    EXPECT_EQ(f.flags(h), 0u);
    auto* p = static_cast<unsigned char*>(f.lock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);  // a moveable handle is not the memory itself
    EXPECT_TRUE(all_bytes(p, 64, 0));
    EXPECT_EQ(f.lock(h), p);
    EXPECT_EQ(f.flags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(f.handle(p), h);
    EXPECT_EQ(f.size(h), 64u);

    EXPECT_TRUE(f.unlock(h));  // still locked once
    SetLastError(ERROR_GEN_FAILURE);
    EXPECT_FALSE(f.unlock(h));  // now unlocked: FALSE with NO_ERROR
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(f.unlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(f.flags(h) & GMEM_LOCKCOUNT, 0u);

    EXPECT_EQ(f.free(h), nullptr);
    EXPECT_TRUE(watch.Unchanged());
  }
}

TEST_F(MemoryTest, FixedBlocksAreTheirOwnHandle) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    HGLOBAL h = f.alloc(GPTR, 10);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(f.lock(h), h);
    EXPECT_EQ(f.handle(h), h);
    EXPECT_EQ(f.flags(h), 0u);  // fixed memory keeps a lock count of zero
    EXPECT_TRUE(all_bytes(h, 10, 0));
    EXPECT_EQ(f.size(h), 10u);
    EXPECT_EQ(f.free(h), nullptr);
  }
}

TEST_F(MemoryTest, ReAllocKeepsContentsAndZeroesTheGrowth) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    testkit::AllocationWatch watch;
    // Moveable and unlocked: the handle stays, the storage may move.
    HGLOBAL h = f.alloc(GMEM_MOVEABLE, 8);
    std::memcpy(f.lock(h), "ORBELL!", 8);
    f.unlock(h);
    EXPECT_EQ(f.realloc(h, 4096, GMEM_ZEROINIT), h);
    EXPECT_EQ(f.size(h), 4096u);
    auto* p = static_cast<char*>(f.lock(h));
    EXPECT_STREQ(p, "ORBELL!");
    EXPECT_TRUE(all_bytes(p + 8, 4096 - 8, 0));
    f.unlock(h);
    EXPECT_EQ((watch.*f.delta)(), (AllocationDelta{1, 4096}));

    // Fixed: with MOVEABLE the block may move and the new pointer is the new handle.
    HGLOBAL fixed = f.alloc(GMEM_FIXED, 4);
    std::memcpy(fixed, "abc", 4);
    HGLOBAL grown = f.realloc(fixed, 100000, GMEM_MOVEABLE);
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(static_cast<char*>(grown), "abc");
    EXPECT_EQ(f.lock(grown), grown);
    // Shrinking happens in place.
    EXPECT_EQ(f.realloc(grown, 2, 0), grown);
    EXPECT_EQ(f.size(grown), 2u);

    EXPECT_EQ(f.free(grown), nullptr);
    EXPECT_EQ(f.free(h), nullptr);
    EXPECT_TRUE(watch.Unchanged());
  }
}

TEST_F(MemoryTest, ModifyAndDiscardChangeOnlyTheBlocksState) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.name);
    // GMEM_MODIFY | GMEM_MOVEABLE turns fixed memory into a moveable handle over the same bytes.
    HGLOBAL fixed = f.alloc(GMEM_FIXED, 16);
    HGLOBAL moveable = f.realloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
    ASSERT_NE(moveable, nullptr);
    EXPECT_NE(moveable, fixed);
    EXPECT_EQ(f.lock(moveable), fixed);
    EXPECT_EQ(f.size(moveable), 16u);
    f.unlock(moveable);
    EXPECT_EQ(f.realloc(moveable, 0, GMEM_MODIFY | f.discardable), moveable);
    EXPECT_EQ(f.flags(moveable), f.discardable);
    EXPECT_EQ(f.free(moveable), nullptr);

    // A moveable block of size 0 is a discarded handle until it is given storage.
    HGLOBAL empty = f.alloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(f.flags(empty) & GMEM_DISCARDED, static_cast<UINT>(GMEM_DISCARDED));
    EXPECT_EQ(f.lock(empty), nullptr);
    EXPECT_EQ(f.realloc(empty, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), empty);
    EXPECT_EQ(f.flags(empty) & GMEM_DISCARDED, 0u);
    void* p = f.lock(empty);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_bytes(p, 32, 0));
    f.unlock(empty);
    EXPECT_EQ(f.free(empty), nullptr);
  }
}

TEST_F(MemoryTest, BadHandlesFailWithInvalidHandle) {
  testkit::AllocationWatch watch;
  HGLOBAL freed = GlobalAlloc(GHND, 8);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  int on_stack = 0;
  for (HGLOBAL bad : {freed, static_cast<HGLOBAL>(&on_stack)}) {
    for (const auto& f : kFamilies) {
      SCOPED_TRACE(f.name);
      SetLastError(0);
      EXPECT_EQ(f.free(bad), bad);  // failure returns the handle
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
      SetLastError(0);
      EXPECT_EQ(f.lock(bad), nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
      EXPECT_EQ(f.size(bad), 0u);
      EXPECT_FALSE(f.unlock(bad));
      EXPECT_EQ(f.flags(bad), static_cast<UINT>(GMEM_INVALID_HANDLE));
      EXPECT_EQ(f.realloc(bad, 16, GMEM_MOVEABLE), nullptr);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(MemoryTest, LocalHandlesAreAcceptedByTheGlobalFunctions) {
  testkit::AllocationWatch watch;
  HLOCAL h = LocalAlloc(LHND, 12);
  EXPECT_EQ(watch.local(), (AllocationDelta{1, 12}));
  EXPECT_EQ(watch.global(), (AllocationDelta{0, 0}));
  EXPECT_EQ(GlobalSize(h), 12u);
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(MemoryTest, InjectedAllocationFaultsReturnNullWithTheArmedError) {
  struct Case {
    const char* function;
    DWORD error;
    void* (*call)();
    void (*release)(void*);
  } cases[] = {
      {"GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, [] { return static_cast<void*>(GlobalAlloc(GPTR, 32)); },
       [](void* p) { GlobalFree(p); }},
      {"LocalAlloc", ERROR_OUTOFMEMORY, [] { return static_cast<void*>(LocalAlloc(LHND, 32)); },
       [](void* p) { LocalFree(p); }},
      {"HeapAlloc", ERROR_NOT_ENOUGH_MEMORY, [] { return HeapAlloc(GetProcessHeap(), 0, 32); },
       [](void* p) { HeapFree(GetProcessHeap(), 0, p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    testkit::AllocationWatch watch;
    winplat::FailNext(c.function, c.error, 1);
    void* first = c.call();  // one call lets through
    EXPECT_NE(first, nullptr);
    SetLastError(0);
    EXPECT_EQ(c.call(), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    void* third = c.call();
    EXPECT_NE(third, nullptr);
    c.release(first);
    c.release(third);
    EXPECT_TRUE(watch.Unchanged());
  }
}

TEST_F(MemoryTest, SnapshotsNameWhatChanged) {
  auto before = winplat::TakeMemorySnapshot();
  HGLOBAL g = GlobalAlloc(GPTR, 48);
  HANDLE heap = HeapCreate(0, 0, 0);
  auto after = winplat::TakeMemorySnapshot();
  std::string text = winplat::DescribeMemoryChange(before, after);
  EXPECT_NE(text.find("global: +1 blocks, +48 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("created and not destroyed"), std::string::npos) << text;
  GlobalFree(g);
  HeapDestroy(heap);
  EXPECT_EQ(winplat::TakeMemorySnapshot(), before);
}

TEST_F(MemoryTest, FillAndCopyHelpers) {
  char buf[8] = "abcdefg";
  MoveMemory(buf + 1, buf, 4);  // overlapping
  EXPECT_STREQ(buf, "aabcdfg");
  FillMemory(buf, 3, 'x');
  EXPECT_STREQ(buf, "xxxcdfg");
  CopyMemory(buf, "12", 2);
  EXPECT_STREQ(buf, "12xcdfg");
  ZeroMemory(buf + 4, 4);
  EXPECT_STREQ(buf, "12xc");
  EXPECT_EQ(SecureZeroMemory(buf, sizeof buf), buf);
  EXPECT_TRUE(all_bytes(buf, sizeof buf, 0));
}
