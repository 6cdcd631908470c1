#include "core/memory_handles.h"

#include <winplat/control.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace winplat::memory {
namespace {

constexpr DWORD kErrorDiscarded = 157;  // ERROR_DISCARDED: locking a discarded moveable block

struct Traits {
  UINT valid_flags;
  UINT discardable;  // the family's own DISCARDABLE bits (LMEM_DISCARDABLE is wider)
};
constexpr Traits kTraits[] = {
    {GMEM_VALID_FLAGS, GMEM_DISCARDABLE},
    {LMEM_VALID_FLAGS, LMEM_DISCARDABLE},
};
const Traits& traits(Family f) { return kTraits[static_cast<int>(f)]; }

struct Block {
  void* data = nullptr;  // nullptr while a moveable block is discarded
  SIZE_T size = 0;       // as requested
  Family family = Family::kGlobal;
  bool moveable = false;
  bool discardable = false;
  unsigned locks = 0;
};

// Storage is exactly the requested size, so the sanitizers see any write past it.
void* storage(SIZE_T bytes, bool zero) {
  SIZE_T n = bytes ? bytes : 1;
  return zero ? std::calloc(1, n) : std::malloc(n);
}

class Table {
 public:
  std::mutex lock;

  Block* find(const void* handle) {
    auto it = by_handle_.find(handle);
    return it == by_handle_.end() ? nullptr : it->second.get();
  }
  // A fixed block's handle is its pointer; a moveable block's handle is its Block record.
  static void* handle_of(Block* b) { return b->moveable ? static_cast<void*>(b) : b->data; }
  Block* find_data(const void* data) {
    auto it = by_data_.find(data);
    return it == by_data_.end() ? nullptr : it->second;
  }

  void* insert(std::unique_ptr<Block> b) {
    Block* raw = b.get();
    void* h = handle_of(raw);
    if (raw->moveable && raw->data) by_data_[raw->data] = raw;
    by_handle_.emplace(h, std::move(b));
    count(raw, true);
    return h;
  }
  void erase(Block* b) {
    count(b, false);
    void* h = handle_of(b);
    if (b->moveable) by_data_.erase(b->data);
    std::free(b->data);
    by_handle_.erase(h);
  }
  // Moves b to new storage (or none), keeping the table keyed right; frees the old storage.
  void move_data(Block* b, void* fresh) {
    if (b->moveable) {
      by_data_.erase(b->data);
      if (fresh) by_data_[fresh] = b;
      std::free(b->data);
      b->data = fresh;
      return;
    }
    auto node = by_handle_.extract(b->data);
    std::free(b->data);
    b->data = fresh;
    node.key() = fresh;
    by_handle_.insert(std::move(node));
  }
  void make_moveable(Block* b) {
    auto node = by_handle_.extract(b->data);
    b->moveable = true;
    node.key() = b;
    by_handle_.insert(std::move(node));
    by_data_[b->data] = b;
  }
  void resize_count(Block* b, SIZE_T bytes) {
    auto& u = usage[static_cast<int>(b->family)];
    u.bytes = u.bytes - b->size + bytes;
    b->size = bytes;
  }

  MemoryUsage usage[2];

 private:
  void count(const Block* b, bool added) {
    auto& u = usage[static_cast<int>(b->family)];
    if (added) {
      ++u.blocks;
      u.bytes += b->size;
    } else {
      --u.blocks;
      u.bytes -= b->size;
    }
  }

  std::unordered_map<const void*, std::unique_ptr<Block>> by_handle_;
  std::unordered_map<const void*, Block*> by_data_;  // moveable blocks by their current storage
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

void* fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// GMEM_MODIFY: only the flags change. MOVEABLE turns a fixed block into a moveable one whose
// storage (and so the caller's pointer) stays where it is.
void* modify(Table& t, Family family, Block* b, UINT flags) {
  if ((flags & GMEM_MOVEABLE) && !b->moveable) t.make_moveable(b);
  if (b->moveable) b->discardable = (flags & traits(family).discardable) != 0;
  return Table::handle_of(b);
}

void* discard(Table& t, Block* b) {
  if (b->locks > 0) return fail(ERROR_INVALID_PARAMETER);
  t.move_data(b, nullptr);
  t.resize_count(b, 0);
  return b;
}

// A fixed block, or a locked moveable one, may move only when the caller passes MOVEABLE.
void* resize(Table& t, Block* b, SIZE_T bytes, UINT flags) {
  if (b->data && bytes <= b->size) {
    t.resize_count(b, bytes);
    return Table::handle_of(b);
  }
  bool may_move = !b->data || (flags & GMEM_MOVEABLE) || (b->moveable && b->locks == 0);
  if (!may_move) return fail(ERROR_NOT_ENOUGH_MEMORY);
  void* fresh = storage(bytes, false);
  if (!fresh) return fail(ERROR_NOT_ENOUGH_MEMORY);
  SIZE_T kept = b->size;  // 0 for a discarded block
  if (b->data) std::memcpy(fresh, b->data, kept);
  if (flags & GMEM_ZEROINIT) std::memset(static_cast<char*>(fresh) + kept, 0, bytes - kept);
  t.move_data(b, fresh);
  t.resize_count(b, bytes);
  return Table::handle_of(b);
}

}  // namespace

void* handle_alloc(Family family, UINT flags, SIZE_T bytes) {
  const Traits& tr = traits(family);
  if (flags & ~tr.valid_flags) return fail(ERROR_INVALID_PARAMETER);
  auto b = std::make_unique<Block>();
  b->family = family;
  b->moveable = (flags & GMEM_MOVEABLE) != 0;
  b->discardable = b->moveable && (flags & tr.discardable);
  b->size = bytes;
  // A moveable block of size 0 starts out discarded: a handle with no storage.
  if (!(b->moveable && bytes == 0)) {
    b->data = storage(bytes, flags & GMEM_ZEROINIT);
    if (!b->data) return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.insert(std::move(b));
}

void* handle_realloc(Family family, void* handle, SIZE_T bytes, UINT flags) {
  const Traits& tr = traits(family);
  if (flags & ~(tr.valid_flags | GMEM_MODIFY)) return fail(ERROR_INVALID_PARAMETER);
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) return fail(ERROR_INVALID_HANDLE);
  if (flags & GMEM_MODIFY) return modify(t, family, b, flags);
  if (b->moveable && bytes == 0 && (flags & GMEM_MOVEABLE)) return discard(t, b);
  return resize(t, b, bytes, flags);
}

void* handle_free(void* handle) {
  if (!handle) return nullptr;
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  t.erase(b);
  return nullptr;
}

SIZE_T handle_size(void* handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

void* handle_lock(void* handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) return fail(ERROR_INVALID_HANDLE);
  if (!b->moveable) return b->data;
  if (!b->data) return fail(kErrorDiscarded);
  if (b->locks < GMEM_LOCKCOUNT) ++b->locks;
  return b->data;
}

BOOL handle_unlock(void* handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!b->moveable) return TRUE;  // fixed memory is always locked
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

void* handle_from_pointer(const void* pointer) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  if (Block* b = t.find_data(pointer)) return b;
  if (Block* b = t.find(pointer)) return Table::handle_of(b);
  return fail(ERROR_INVALID_HANDLE);
}

UINT handle_flags(Family family, void* handle) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Block* b = t.find(handle);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  UINT flags = b->locks;
  if (b->discardable) flags |= traits(family).discardable;
  if (b->moveable && !b->data) flags |= GMEM_DISCARDED;
  return flags;
}

MemoryUsage handle_usage(Family family) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.usage[static_cast<int>(family)];
}

}  // namespace winplat::memory
