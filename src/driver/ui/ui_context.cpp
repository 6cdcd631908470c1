// The sheet context's record and its two private heaps: making them, checking the record, and
// releasing them.
#include "driver/ui/ui_context.h"

#include "common/scoped_handles.h"
#include "driver/common/module_info.h"

namespace {

// Lets Scoped destroy a heap on early returns. HeapCreate reports failure with null, so null is
// the empty value.
struct PrivateHeapTraits {
  using Handle = HANDLE;
  static constexpr HANDLE kNone = nullptr;
  static bool Valid(HANDLE heap) { return heap != nullptr; }
  static bool Release(HANDLE heap) { return HeapDestroy(heap) != FALSE; }
};
using ScopedPrivateHeap = Scoped<PrivateHeapTraits>;

// Text slots are cut in whole 8-byte units so that the records after them stay aligned.
SIZE_T TextBytes(const OPTION_TABLE_CAPACITIES& c) {
  // Widening the first factor makes the whole product SIZE_T arithmetic.
  SIZE_T bytes = SIZE_T{c.texts} * c.textLength * sizeof(WCHAR);
  // Rounds up to a multiple of 8: 3 texts of 5 characters take 30 bytes and get 32.
  return (bytes + 7) & ~SIZE_T{7};
}

// Has to add up the same sizes that AllocOptionTables cuts; a table missing here would be cut past
// the end of the block.
SIZE_T TablesBytes(const OPTION_TABLE_CAPACITIES& c) {
  return SIZE_T{c.items} * sizeof(OPTITEM) + SIZE_T{c.types} * sizeof(OPTTYPE) + SIZE_T{c.params} * sizeof(OPTPARAM) +
         TextBytes(c) + SIZE_T{c.htSetups} * sizeof(HT_SETUP_RECORD) + SIZE_T{c.checkBoxes} * sizeof(EXTCHKBOX) +
         SIZE_T{c.pushButtons} * sizeof(EXTPUSH);
}

template <class T>
T* Cut(BYTE*& at, SIZE_T bytes) {
  // Nothing checks the bounds here. A table of 0 bytes gets the same address as the one after it,
  // so its pointer is not null.
  T* table = reinterpret_cast<T*>(at);
  at += bytes;
  return table;
}

}  // namespace

UI_CONTEXT* AllocUiContext() {
  ScopedPrivateHeap heap(HeapCreate(0, sizeof(UI_CONTEXT), 0));
  if (!heap) return nullptr;
  auto* context = static_cast<UI_CONTEXT*>(HeapAlloc(heap.get(), HEAP_ZERO_MEMORY, sizeof(UI_CONTEXT)));
  if (!context) return nullptr;
  // Both self pointers hold the record's own address, so a copy of the record elsewhere fails
  // IsValidUiContext.
  context->self = context;
  context->size = sizeof(UI_CONTEXT);
  context->selfCheck = context;
  // The record keeps the handle of the heap it lives in; from here on ReleaseUiContext has to
  // destroy that heap.
  context->contextHeap = heap.release();
  context->tableHeap = nullptr;
  return context;
}

// The context must be non-null and without tables, since tableHeap is simply overwritten. On
// failure it stays unchanged, because it is written only after both allocations succeed.
bool AllocOptionTables(UI_CONTEXT* context, const OPTION_TABLE_CAPACITIES& capacity) {
  SIZE_T bytes = TablesBytes(capacity);
  ScopedPrivateHeap heap(HeapCreate(0, bytes, 0));
  if (!heap) return false;
  // One byte at least: a sheet without tables still has a block to cut.
  auto* block = static_cast<BYTE*>(HeapAlloc(heap.get(), HEAP_ZERO_MEMORY, bytes ? bytes : 1));
  if (!block) return false;
  OPTION_TABLES& t = context->tables;
  t = OPTION_TABLES{};
  t.capacity = capacity;
  BYTE* at = block;
  t.items = Cut<OPTITEM>(at, SIZE_T{capacity.items} * sizeof(OPTITEM));
  t.types = Cut<OPTTYPE>(at, SIZE_T{capacity.types} * sizeof(OPTTYPE));
  t.params = Cut<OPTPARAM>(at, SIZE_T{capacity.params} * sizeof(OPTPARAM));
  t.texts = Cut<WCHAR>(at, TextBytes(capacity));
  t.htSetups = Cut<HT_SETUP_RECORD>(at, SIZE_T{capacity.htSetups} * sizeof(HT_SETUP_RECORD));
  t.checkBoxes = Cut<EXTCHKBOX>(at, SIZE_T{capacity.checkBoxes} * sizeof(EXTCHKBOX));
  t.pushButtons = Cut<EXTPUSH>(at, SIZE_T{capacity.pushButtons} * sizeof(EXTPUSH));
  context->tableHeap = heap.release();
  return true;
}

void ReleaseUiContext(UI_CONTEXT* context) {
  if (!context) return;
  // The tables go first, as their handle is stored in the record that the second step frees.
  if (context->tableHeap) {
    HeapDestroy(context->tableHeap);
    context->tableHeap = nullptr;
  }
  if (HANDLE heap = context->contextHeap) {
    // Cleared before the destroy, since the record cannot be written afterwards; the local copy
    // keeps the handle.
    context->contextHeap = nullptr;
    HeapDestroy(heap);  // frees the record itself
  }
}

bool IsValidUiContext(const UI_CONTEXT* context) {
  return context && context->self == context && context->size == sizeof(UI_CONTEXT) && context->selfCheck == context;
}

int SetPagesResourceModule(UI_CONTEXT* context, HMODULE module) {
  // Without a module the pages keep what they have; with one the result is 1 even for a context
  // without pages.
  if (!module) return 0;
  for (int i = 0; i < context->pageCount; ++i) {
    context->pages[i].resourceModule = module;
    context->pages[i].flags |= kPageHasModule;
  }
  return 1;
}

HMODULE GetPageModule(const SHEET_PAGE* page) {
  // Goes by the pointer and not by kPageHasModule; a null page also gets the driver's module.
  return page && page->resourceModule ? page->resourceModule : GetDriverModule();
}
