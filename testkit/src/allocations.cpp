#include "testkit/allocations.h"

namespace testkit {
namespace {

AllocationDelta delta(const winplat::MemoryUsage& before, const winplat::MemoryUsage& after) {
  return {static_cast<int64_t>(after.blocks) - static_cast<int64_t>(before.blocks),
          static_cast<int64_t>(after.bytes) - static_cast<int64_t>(before.bytes)};
}

}  // namespace

::testing::AssertionResult AllocationWatch::Unchanged() const {
  auto now = winplat::TakeMemorySnapshot();
  if (now == before_) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "live allocations changed:\n" << winplat::DescribeMemoryChange(before_, now);
}

AllocationDelta AllocationWatch::global() const { return delta(before_.global, winplat::GlobalMemoryUsage()); }
AllocationDelta AllocationWatch::local() const { return delta(before_.local, winplat::LocalMemoryUsage()); }
AllocationDelta AllocationWatch::process_heap() const {
  return delta(before_.process_heap, winplat::HeapMemoryUsage(GetProcessHeap()).value_or(winplat::MemoryUsage{}));
}

AllocationDelta AllocationWatch::heap(HANDLE heap) const {
  auto it = before_.heaps.find(heap);
  auto before = it == before_.heaps.end() ? winplat::MemoryUsage{} : it->second;
  return delta(before, winplat::HeapMemoryUsage(heap).value_or(winplat::MemoryUsage{}));
}

}  // namespace testkit
