// The page-store writers: three sets, each tied to one bit of the record's page-store flags, that keep
// whole pages in the page-copy chain while their bit is set and go to the spooler otherwise. The
// record's flags are 0, so every set writes to the spooler.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"
#include "driver/gdi/spool_buffer.h"

// The flag bit of each set, in the sets' order.
inline constexpr DWORD kPageStoreSetBits[] = {0x2, 0x4, 0x1};

// Opens the job and the page the way a page start does when no page is open (the page is counted and
// the job header goes out once), then stores or writes the data.
bool PageStoreWrite(PDEV* p, DWORD storeBit, const void* data, DWORD length);
// The multi-piece writer's rules (WriteSpoolPieces), into the store or to the spooler.
bool PageStoreWritePieces(PDEV* p, DWORD storeBit, int count, DWORD total, const SPOOL_PIECE* pieces);
// The store's pages to the spooler, or the output buffer flushed.
bool PageStoreFlush(PDEV* p, DWORD storeBit);
// Bytes the store holds: 0 while nothing is kept.
UINT64 PageStoreSize(const PDEV* p);
