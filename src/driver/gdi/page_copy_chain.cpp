#include "driver/gdi/page_copy_chain.h"

#include <algorithm>
#include <cstring>

#include "driver/gdi/spool_buffer.h"

namespace {

// The data start behind the node's fill and next pointer.
constexpr size_t kNodeHeader = sizeof(PAGE_COPY_NODE);

PAGE_COPY_NODE* Head(const PDEV* p) { return static_cast<PAGE_COPY_NODE*>(p->pageStoreHead); }
BYTE* NodeData(PAGE_COPY_NODE* node) { return reinterpret_cast<BYTE*>(node) + kNodeHeader; }
size_t NodeRoom(const PDEV* p) { return p->pageStoreBlockSize > kNodeHeader ? p->pageStoreBlockSize - kNodeHeader : 0; }

PAGE_COPY_NODE* NewNode(const PDEV* p) { return static_cast<PAGE_COPY_NODE*>(GlobalAlloc(GPTR, p->pageStoreBlockSize)); }

}  // namespace

bool AppendPageCopy(PDEV* p, const void* data, DWORD length) {
  const size_t room = NodeRoom(p);
  if (!room) return false;
  auto* node = static_cast<PAGE_COPY_NODE*>(p->pageStoreTail);
  if (!node) {
    node = NewNode(p);
    if (!node) return false;
    p->pageStoreHead = p->pageStoreTail = node;
  }
  const BYTE* from = static_cast<const BYTE*>(data);
  while (length) {
    if (node->fill >= room) {
      if (!node->next) node->next = NewNode(p);
      if (!node->next) {
        FreePageCopyChain(p);
        return false;
      }
      node = node->next;
      p->pageStoreTail = node;
      continue;
    }
    DWORD n = static_cast<DWORD>(std::min<size_t>(length, room - node->fill));
    std::memcpy(NodeData(node) + node->fill, from, n);
    node->fill += n;
    from += n;
    length -= n;
  }
  return true;
}

bool WritePageCopyChain(PDEV* p) {
  for (PAGE_COPY_NODE* node = Head(p); node; node = node->next) SpoolWriteLoop(p, NodeData(node), node->fill);
  ResetPageCopyChain(p);
  return !SpoolWriteFailed(p);
}

void ResetPageCopyChain(PDEV* p) {
  for (PAGE_COPY_NODE* node = Head(p); node; node = node->next) node->fill = 0;
  p->pageStoreTail = p->pageStoreHead;
}

void FreePageCopyChain(PDEV* p) {
  PAGE_COPY_NODE* node = Head(p);
  while (node) {
    PAGE_COPY_NODE* next = node->next;
    GlobalFree(node);
    node = next;
  }
  p->pageStoreHead = nullptr;
  p->pageStoreTail = nullptr;
}

UINT64 PageCopyChainBytes(const PDEV* p) {
  UINT64 total = 0;
  for (const PAGE_COPY_NODE* node = Head(p); node; node = node->next) total += node->fill;
  return total;
}
