// The chain of page copies an output buffer can keep beside the spooler: zero-filled nodes of the
// record's node size, each {fill, next, data}. The record's node size is 0, so nothing joins the chain;
// the surface still frees whatever a reset carried over.
#pragma once
#include "driver/gdi/pdev.h"

struct PAGE_COPY_NODE {
  UINT32 fill;
  PAGE_COPY_NODE* next;
  // the node's data follow
};

// Frees every node from the head and clears the head and the current node.
void FreePageCopyChain(PDEV* p);
