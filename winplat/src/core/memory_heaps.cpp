#include "core/memory_heaps.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace winplat::memory {
namespace {

void* fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

void* storage(SIZE_T bytes, bool zero) {
  SIZE_T n = bytes ? bytes : 1;
  return zero ? std::calloc(1, n) : std::malloc(n);
}

struct Registry {
  std::mutex lock;
  std::shared_ptr<Heap> process = std::make_shared<Heap>(0, 0);
  std::unordered_map<HANDLE, std::shared_ptr<Heap>> created;
};

Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

}  // namespace

void* Heap::alloc(DWORD flags, SIZE_T bytes) {
  flags |= options_;
  std::lock_guard guard(lock_);
  if (destroyed_) return fail(ERROR_INVALID_HANDLE);
  if (!fits(bytes)) return fail(ERROR_NOT_ENOUGH_MEMORY);
  void* block = storage(bytes, flags & HEAP_ZERO_MEMORY);
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  blocks_.emplace(block, bytes);
  ++usage_.blocks;
  usage_.bytes += bytes;
  return block;
}

// Storage is exact, so growing in place is never possible; shrinking always is.
void* Heap::realloc(DWORD flags, void* block, SIZE_T bytes) {
  flags |= options_;
  std::lock_guard guard(lock_);
  if (destroyed_) return fail(ERROR_INVALID_HANDLE);
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return fail(ERROR_INVALID_PARAMETER);
  SIZE_T old = it->second;
  if (bytes > old && !fits(bytes - old)) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (bytes <= old) {
    it->second = bytes;
    usage_.bytes -= old - bytes;
    return block;
  }
  if (flags & HEAP_REALLOC_IN_PLACE_ONLY) return fail(ERROR_NOT_ENOUGH_MEMORY);
  void* fresh = storage(bytes, false);
  if (!fresh) return fail(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(fresh, block, old);
  if (flags & HEAP_ZERO_MEMORY) std::memset(static_cast<char*>(fresh) + old, 0, bytes - old);
  blocks_.erase(it);
  std::free(block);
  blocks_.emplace(fresh, bytes);
  usage_.bytes += bytes - old;
  return fresh;
}

bool Heap::free(void* block) {
  std::lock_guard guard(lock_);
  if (destroyed_) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  --usage_.blocks;
  usage_.bytes -= it->second;
  blocks_.erase(it);
  std::free(block);
  return true;
}

std::optional<SIZE_T> Heap::size(const void* block) {
  std::lock_guard guard(lock_);
  auto it = blocks_.find(block);
  if (destroyed_ || it == blocks_.end()) return std::nullopt;
  return it->second;
}

bool Heap::contains(const void* block) {
  std::lock_guard guard(lock_);
  return !destroyed_ && blocks_.count(block) != 0;
}

void Heap::destroy() {
  std::lock_guard guard(lock_);
  for (auto& [block, bytes] : blocks_) std::free(const_cast<void*>(block));
  blocks_.clear();
  usage_ = {};
  destroyed_ = true;
}

MemoryUsage Heap::usage() {
  std::lock_guard guard(lock_);
  return usage_;
}

HANDLE process_heap() { return registry().process.get(); }

HANDLE create_heap(DWORD options, SIZE_T maximum) {
  auto heap = std::make_shared<Heap>(options, maximum);
  HANDLE h = heap.get();
  auto& r = registry();
  std::lock_guard guard(r.lock);
  r.created.emplace(h, std::move(heap));
  return h;
}

std::shared_ptr<Heap> find_heap(HANDLE heap) {
  auto& r = registry();
  std::lock_guard guard(r.lock);
  if (heap && heap == r.process.get()) return r.process;
  auto it = r.created.find(heap);
  if (it != r.created.end()) return it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

BOOL destroy_heap(HANDLE heap) {
  std::shared_ptr<Heap> victim;
  {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.created.find(heap);
    if (it == r.created.end()) {
      SetLastError(heap && heap == r.process.get() ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
      return FALSE;
    }
    victim = std::move(it->second);
    r.created.erase(it);
  }
  // A thread still inside this heap holds its own reference and sees it destroyed.
  victim->destroy();
  return TRUE;
}

std::map<HANDLE, MemoryUsage> created_heaps_usage() {
  std::vector<std::pair<HANDLE, std::shared_ptr<Heap>>> heaps;
  {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    heaps.assign(r.created.begin(), r.created.end());
  }
  std::map<HANDLE, MemoryUsage> out;
  for (auto& [h, heap] : heaps) out[h] = heap->usage();
  return out;
}

}  // namespace winplat::memory
