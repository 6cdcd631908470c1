// Live-allocation inspector: remembers the Global, Local and Heap blocks alive when it is made and
// tells a test what is still alive (or gone) since.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/memory_control.h>

#include <cstdint>

namespace testkit {

// Blocks and bytes added since the watch began; negative when more were freed than allocated.
struct AllocationDelta {
  int64_t blocks = 0;
  int64_t bytes = 0;
  bool operator==(const AllocationDelta&) const = default;
};

class AllocationWatch {
 public:
  AllocationWatch() : before_(winplat::TakeMemorySnapshot()) {}

  // Every family and heap back where it was, or a failure listing what changed.
  ::testing::AssertionResult Unchanged() const;

  AllocationDelta global() const;
  AllocationDelta local() const;
  AllocationDelta process_heap() const;
  // A heap created since the watch began counts from empty, and a destroyed one counts as empty.
  AllocationDelta heap(HANDLE heap) const;

  const winplat::MemorySnapshot& before() const { return before_; }

 private:
  winplat::MemorySnapshot before_;
};

}  // namespace testkit
