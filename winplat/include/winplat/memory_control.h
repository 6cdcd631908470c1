// Live-allocation counters of the Global, Local and Heap allocators, for leak checks in tests.
// Not part of the Windows API.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>

namespace winplat {

// Blocks not yet freed and the bytes they were requested with. A moveable block that was
// discarded (or allocated with size 0) still counts as one block until its handle is freed.
struct MemoryUsage {
  size_t blocks = 0;
  size_t bytes = 0;
  bool operator==(const MemoryUsage&) const = default;
};

struct MemorySnapshot {
  MemoryUsage global;                   // GlobalAlloc family
  MemoryUsage local;                    // LocalAlloc family
  MemoryUsage process_heap;             // GetProcessHeap()
  std::map<HANDLE, MemoryUsage> heaps;  // every heap from HeapCreate not yet destroyed
  bool operator==(const MemorySnapshot&) const = default;
};

WINPLAT_EXPORT MemoryUsage GlobalMemoryUsage();
WINPLAT_EXPORT MemoryUsage LocalMemoryUsage();
// The process heap or a heap from HeapCreate; nullopt when heap is not a live heap.
WINPLAT_EXPORT std::optional<MemoryUsage> HeapMemoryUsage(HANDLE heap);
WINPLAT_EXPORT MemorySnapshot TakeMemorySnapshot();
// One line per family or heap that differs ("global: +2 blocks, +48 bytes"); empty when equal.
WINPLAT_EXPORT std::string DescribeMemoryChange(const MemorySnapshot& before, const MemorySnapshot& after);

}  // namespace winplat
