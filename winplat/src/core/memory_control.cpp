// Live-block counters for tests.
#include <winplat/memory_control.h>

#include <cinttypes>
#include <cstdio>

#include "core/memory_handles.h"
#include "core/memory_heaps.h"

namespace winplat {
namespace {

void describe(std::string& out, const std::string& what, const MemoryUsage& a, const MemoryUsage& b) {
  if (a == b) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s: %+" PRId64 " blocks, %+" PRId64 " bytes (now %zu blocks, %zu bytes)\n",
                what.c_str(), static_cast<int64_t>(b.blocks - a.blocks), static_cast<int64_t>(b.bytes - a.bytes),
                b.blocks, b.bytes);
  out += line;
}

std::string heap_name(HANDLE h) {
  char name[40];
  std::snprintf(name, sizeof name, "heap %p", h);
  return name;
}

}  // namespace

MemoryUsage GlobalMemoryUsage() { return memory::handle_usage(memory::Family::kGlobal); }
MemoryUsage LocalMemoryUsage() { return memory::handle_usage(memory::Family::kLocal); }

std::optional<MemoryUsage> HeapMemoryUsage(HANDLE heap) {
  auto h = memory::find_heap(heap);
  if (!h) return std::nullopt;
  return h->usage();
}

MemorySnapshot TakeMemorySnapshot() {
  MemorySnapshot s;
  s.global = GlobalMemoryUsage();
  s.local = LocalMemoryUsage();
  s.process_heap = *HeapMemoryUsage(memory::process_heap());
  s.heaps = memory::created_heaps_usage();
  return s;
}

std::string DescribeMemoryChange(const MemorySnapshot& before, const MemorySnapshot& after) {
  std::string out;
  describe(out, "global", before.global, after.global);
  describe(out, "local", before.local, after.local);
  describe(out, "process heap", before.process_heap, after.process_heap);
  for (const auto& [h, usage] : after.heaps) {
    auto it = before.heaps.find(h);
    if (it == before.heaps.end()) out += heap_name(h) + ": created and not destroyed\n";
    describe(out, heap_name(h), it == before.heaps.end() ? MemoryUsage{} : it->second, usage);
  }
  for (const auto& [h, usage] : before.heaps)
    if (!after.heaps.count(h)) out += heap_name(h) + ": destroyed\n";
  return out;
}

}  // namespace winplat
