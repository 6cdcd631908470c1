// Private heaps and the process heap: sizes, flags, destruction, and pointers that are not blocks.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "testkit/allocations.h"
#include "testkit/machine_test.h"

using testkit::AllocationDelta;

class HeapTest : public testkit::MachineTest {};

TEST_F(HeapTest, DestroyFreesEveryBlockOfTheHeap) {
  testkit::AllocationWatch watch;
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  const SIZE_T sizes[] = {0, 1, 24, 4096, 70000};
  std::vector<void*> blocks;
  for (SIZE_T n : sizes) {
    void* p = HeapAlloc(heap, 0, n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(HeapSize(heap, 0, p), n);  // the requested size, not a rounded one
    blocks.push_back(p);
  }
  EXPECT_EQ(watch.heap(heap), (AllocationDelta{5, 74121}));
  EXPECT_TRUE(HeapFree(heap, 0, blocks[2]));
  EXPECT_EQ(watch.heap(heap), (AllocationDelta{4, 74097}));
  EXPECT_EQ(watch.process_heap(), (AllocationDelta{0, 0}));

  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_TRUE(watch.Unchanged());
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(heap));
}

TEST_F(HeapTest, ZeroMemoryAndReAllocFlags) {
  HANDLE heap = GetProcessHeap();
  testkit::AllocationWatch watch;
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0) << i;
  std::memset(p, 0xAB, 100);

  // Growing in place is refused and leaves the block as it was.
  SetLastError(0);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 200000), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 50), p);  // shrinking stays in place

  auto* q = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 300));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, q), 300u);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(q[i], 0xAB) << i;
  for (int i = 50; i < 300; ++i) ASSERT_EQ(q[i], 0) << i;
  EXPECT_EQ(watch.process_heap(), (AllocationDelta{1, 300}));
  EXPECT_TRUE(HeapValidate(heap, 0, q));
  EXPECT_TRUE(HeapValidate(heap, 0, nullptr));
  EXPECT_TRUE(HeapFree(heap, 0, q));
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(HeapTest, PointersThatAreNotLiveBlocksFailCleanly) {
  HANDLE mine = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 0, 0);
  HANDLE other = HeapCreate(0, 0, 0);
  void* freed = HeapAlloc(mine, 0, 16);
  ASSERT_TRUE(HeapFree(mine, 0, freed));
  void* foreign = HeapAlloc(other, 0, 16);
  int on_stack = 0;
  testkit::AllocationWatch watch;
  for (void* bad : {freed, foreign, static_cast<void*>(&on_stack)}) {
    SetLastError(0);
    EXPECT_FALSE(HeapFree(mine, 0, bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(HeapSize(mine, 0, bad), static_cast<SIZE_T>(-1));
    EXPECT_FALSE(HeapValidate(mine, 0, bad));
    EXPECT_EQ(HeapReAlloc(mine, 0, bad, 64), nullptr);
  }
  EXPECT_TRUE(HeapFree(mine, 0, nullptr));  // freeing NULL is allowed
  EXPECT_TRUE(watch.Unchanged());
  EXPECT_TRUE(HeapValidate(other, 0, foreign));

  SetLastError(0);
  EXPECT_FALSE(HeapFree(reinterpret_cast<HANDLE>(&on_stack), 0, foreign));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));  // the process heap outlives every caller
  EXPECT_TRUE(HeapDestroy(mine));
  EXPECT_TRUE(HeapDestroy(other));
}

TEST_F(HeapTest, FixedSizeHeapRefusesToGrowPastItsMaximum) {
  HANDLE heap = HeapCreate(0, 0, 4096);
  ASSERT_NE(heap, nullptr);
  void* a = HeapAlloc(heap, 0, 3000);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 2000), nullptr);
  EXPECT_EQ(HeapReAlloc(heap, 0, a, 5000), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, a), 3000u);
  EXPECT_TRUE(HeapDestroy(heap));
}
