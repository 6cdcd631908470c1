// The chain of page copies an output buffer can keep beside the spooler: zero-filled nodes of the
// record's node size (its page-store block size), each {fill, next, data}, from the record's head to
// its current node. The record's node size is 0, so nothing joins the chain; the surface still frees
// whatever a reset carried over.
#pragma once
#include "driver/gdi/pdev.h"

struct PAGE_COPY_NODE {
  UINT32 fill;
  PAGE_COPY_NODE* next;
  // the node's data follow
};

// Stores `length` bytes behind the current node's fill, moving on to (and creating) the next nodes as
// each fills up. False when a node size leaves no room for data, or when a node cannot be made: the
// whole chain is then freed.
bool AppendPageCopy(PDEV* p, const void* data, DWORD length);
// Writes every node's bytes to the spooler in order, then empties the chain as ResetPageCopyChain does.
// False when a spooler write failed.
bool WritePageCopyChain(PDEV* p);
// Every node's fill 0 and the current node back at the head; the nodes stay.
void ResetPageCopyChain(PDEV* p);
// Frees every node from the head and clears the head and the current node.
void FreePageCopyChain(PDEV* p);
// The bytes the chain holds.
UINT64 PageCopyChainBytes(const PDEV* p);
