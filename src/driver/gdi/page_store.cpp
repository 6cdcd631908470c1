#include "driver/gdi/page_store.h"

#include "driver/gdi/document_control.h"
#include "driver/gdi/page_copy_chain.h"

namespace {

bool Stored(const PDEV* p, DWORD storeBit) { return (p->pageStoreFlags & storeBit) != 0; }

void OpenStorePage(PDEV* p) {
  if (p->out.state & kOutPageOpen) return;
  ++p->pagesStarted;
  ++p->pagesOfJob;
  ++p->pagesEver;
  BeginJob(p);
  p->out.state |= kOutPageOpen;
}

}  // namespace

bool PageStoreWrite(PDEV* p, DWORD storeBit, const void* data, DWORD length) {
  OpenStorePage(p);
  if (Stored(p, storeBit)) return AppendPageCopy(p, data, length);
  return WriteSpoolData(p, data, length);
}

bool PageStoreWritePieces(PDEV* p, DWORD storeBit, int count, DWORD total, const SPOOL_PIECE* pieces) {
  if (!Stored(p, storeBit)) return WriteSpoolPieces(p, count, total, pieces);
  if (count < 0 || (count && !pieces)) return false;
  UINT64 sum = 0;
  for (int i = 0; i < count; ++i) {
    if (!pieces[i].data) return false;
    sum += pieces[i].length;
  }
  if (sum != total) return false;
  for (int i = 0; i < count; ++i)
    if (!AppendPageCopy(p, pieces[i].data, pieces[i].length)) return false;
  return true;
}

bool PageStoreFlush(PDEV* p, DWORD storeBit) {
  if (!Stored(p, storeBit)) return FlushSpoolBuffer(p);
  if (!FlushSpoolBuffer(p)) return false;
  return WritePageCopyChain(p);
}

UINT64 PageStoreSize(const PDEV* p) { return PageCopyChainBytes(p); }
