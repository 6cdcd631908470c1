// Private heaps and the process heap. Each heap keeps the set of its live blocks, so a pointer
// that is not one of them (double free, another heap's block) fails instead of corrupting memory.
#pragma once
#include <windows.h>
#include <winplat/memory_control.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace winplat::memory {

class Heap {
 public:
  Heap(DWORD options, SIZE_T maximum) : options_(options), maximum_(maximum) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap() { destroy(); }

  // These set the Windows last error on failure.
  void* alloc(DWORD flags, SIZE_T bytes);
  void* realloc(DWORD flags, void* block, SIZE_T bytes);
  bool free(void* block);
  std::optional<SIZE_T> size(const void* block);
  bool contains(const void* block);
  // Frees every block; later calls fail as on a bad handle.
  void destroy();
  MemoryUsage usage();

 private:
  bool fits(SIZE_T more) const { return maximum_ == 0 || usage_.bytes + more <= maximum_; }

  std::mutex lock_;
  std::unordered_map<const void*, SIZE_T> blocks_;
  MemoryUsage usage_;
  DWORD options_;
  SIZE_T maximum_;  // 0: growable
  bool destroyed_ = false;
};

HANDLE process_heap();
HANDLE create_heap(DWORD options, SIZE_T maximum);
// nullptr (and ERROR_INVALID_HANDLE set) for anything but a live heap.
std::shared_ptr<Heap> find_heap(HANDLE heap);
// FALSE with the last error for the process heap or a bad handle.
BOOL destroy_heap(HANDLE heap);
std::map<HANDLE, MemoryUsage> created_heaps_usage();

}  // namespace winplat::memory
