#include "driver/gdi/page_copy_chain.h"

void FreePageCopyChain(PDEV* p) {
  auto* node = static_cast<PAGE_COPY_NODE*>(p->pageStoreHead);
  while (node) {
    PAGE_COPY_NODE* next = node->next;
    GlobalFree(node);
    node = next;
  }
  p->pageStoreHead = nullptr;
  p->pageStoreTail = nullptr;
}
