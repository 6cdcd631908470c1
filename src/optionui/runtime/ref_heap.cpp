// The reference-counted heap: request buffers and message objects stay alive until the last of the
// worker, the delivery thread and the application lets go of them.
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

namespace {

class HeapLock {
 public:
  explicit HeapLock(POU_REFCOUNT_ALLOC heap) : heap_(heap) { EnterCriticalSection(&heap_->lock); }
  ~HeapLock() { LeaveCriticalSection(&heap_->lock); }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

 private:
  POU_REFCOUNT_ALLOC heap_;
};

void* Allocate(SIZE_T size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }
void Release(void* p) { HeapFree(GetProcessHeap(), 0, p); }

POU_REFCOUNT_ENTRY Find(POU_REFCOUNT_ALLOC heap, LPVOID block) {
  for (POU_REFCOUNT_ENTRY e = heap->head; e; e = e->next)
    if (e->block == block) return e;
  return nullptr;
}

void Unlink(POU_REFCOUNT_ALLOC heap, POU_REFCOUNT_ENTRY e) {
  if (e->prev) e->prev->next = e->next;
  else heap->head = e->next;
  if (e->next) e->next->prev = e->prev;
}

}  // namespace

DLLEXPORT POU_REFCOUNT_ALLOC WINAPI CouRefCountHeapInit(void) {
  auto heap = static_cast<POU_REFCOUNT_ALLOC>(Allocate(sizeof(OU_REFCOUNT_ALLOC)));
  if (!heap) return nullptr;
  InitializeCriticalSection(&heap->lock);
  heap->lockReady = 1;
  return heap;
}

DLLEXPORT LPVOID WINAPI CouRefCountHeapAlloc(POU_REFCOUNT_ALLOC heap, SIZE_T size) {
  if (!heap) return nullptr;
  HeapLock lock(heap);
  HeapBlock<OU_REFCOUNT_ENTRY> owned = AllocHeapBlock<OU_REFCOUNT_ENTRY>(sizeof(OU_REFCOUNT_ENTRY));
  if (!owned) return nullptr;
  owned->block = Allocate(size ? size : 1);
  if (!owned->block) return nullptr;
  POU_REFCOUNT_ENTRY entry = owned.release();
  entry->count = 1;
  entry->next = heap->head;
  if (heap->head) heap->head->prev = entry;
  heap->head = entry;
  return entry->block;
}

DLLEXPORT BOOL WINAPI CouRefCountHeapAddRef(POU_REFCOUNT_ALLOC heap, LPVOID block) {
  if (!heap || !block) return TRUE;
  HeapLock lock(heap);
  POU_REFCOUNT_ENTRY e = Find(heap, block);
  if (!e) return FALSE;
  ++e->count;
  return TRUE;
}

DLLEXPORT BOOL WINAPI CouRefCountHeapFree(POU_REFCOUNT_ALLOC heap, LPVOID block) {
  if (!heap || !block) return TRUE;
  HeapLock lock(heap);
  POU_REFCOUNT_ENTRY e = Find(heap, block);
  if (!e) return FALSE;
  if (--e->count <= 0) {
    Unlink(heap, e);
    Release(e->block);
    Release(e);
  }
  return TRUE;
}

DLLEXPORT BOOL WINAPI CouRefCountHeapDestroy(POU_REFCOUNT_ALLOC heap) {
  if (!heap) return TRUE;
  {
    HeapLock lock(heap);
    while (POU_REFCOUNT_ENTRY e = heap->head) {
      heap->head = e->next;
      Release(e->block);
      Release(e);
    }
  }
  if (heap->lockReady) DeleteCriticalSection(&heap->lock);
  Release(heap);
  return TRUE;
}
