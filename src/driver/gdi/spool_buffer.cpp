#include "driver/gdi/spool_buffer.h"

#include <cstring>

#include <winspool.h>

UINT32 SpoolBufferCapacity(const PDEV* p) { return p->out.region ? p->out.capacity : 0; }

BYTE* SpoolBufferData(PDEV* p) { return p->out.region + kOutputDataOffset; }

bool SpoolWriteLoop(PDEV* p, const void* data, DWORD length) {
  const BYTE* at = static_cast<const BYTE*>(data);
  while (length && !SpoolWriteFailed(p)) {
    DWORD written = 0;
    if (!WritePrinter(p->printer, const_cast<BYTE*>(at), length, &written) || written > length) {
      p->out.writeError = GetLastError();
      p->out.state |= kOutWriteFailed;
    } else if (written == 0) {
      // A spooler that takes nothing would be asked forever: the job has failed.
      p->out.writeError = ERROR_WRITE_FAULT;
      p->out.state |= kOutWriteFailed;
    } else {
      // The spooler may take less than offered; the rest goes in the next call.
      at += written;
      length -= written;
      p->out.state |= kOutWroteSome;
    }
  }
  return !SpoolWriteFailed(p);
}

bool FlushSpoolBuffer(PDEV* p) {
  if (!p->out.fill) return true;
  DWORD fill = p->out.fill;
  p->out.fill = 0;
  return SpoolWriteLoop(p, SpoolBufferData(p), fill);
}

bool WriteSpoolData(PDEV* p, const void* data, DWORD length) {
  if (!length) return true;
  UINT32 capacity = SpoolBufferCapacity(p);
  if (length > capacity) {
    if (p->out.fill) FlushSpoolBuffer(p);
    return SpoolWriteLoop(p, data, length);
  }
  // The buffer never fills up completely: a write that would reach the capacity flushes first.
  if (p->out.fill + length >= capacity) FlushSpoolBuffer(p);
  std::memcpy(SpoolBufferData(p) + p->out.fill, data, length);
  p->out.fill += length;
  return true;
}

namespace {

bool PiecesAddUp(int count, DWORD total, const SPOOL_PIECE* pieces) {
  UINT64 sum = 0;
  for (int i = 0; i < count; ++i) {
    if (!pieces[i].data) return false;
    sum += pieces[i].length;
  }
  return sum == total;
}

}  // namespace

bool WriteSpoolPieces(PDEV* p, int count, DWORD total, const SPOOL_PIECE* pieces) {
  if (count < 0 || (count && !pieces) || !PiecesAddUp(count, total, pieces)) return false;
  UINT32 capacity = SpoolBufferCapacity(p);
  if (total <= capacity) {
    if (p->out.fill + total >= capacity && !FlushSpoolBuffer(p)) return false;
    for (int i = 0; i < count; ++i) {
      if (!pieces[i].length) continue;
      std::memcpy(SpoolBufferData(p) + p->out.fill, pieces[i].data, pieces[i].length);
      p->out.fill += pieces[i].length;
    }
    return true;
  }
  if (!FlushSpoolBuffer(p)) return false;
  for (int i = 0; i < count; ++i) SpoolWriteLoop(p, pieces[i].data, pieces[i].length);
  return !SpoolWriteFailed(p);
}

bool WriteSpoolPrefix(PDEV* p, DWORD length) {
  if (!p->out.region) return true;
  if (length > p->out.fill) length = p->out.fill;
  p->out.fill = 0;
  return SpoolWriteLoop(p, SpoolBufferData(p), length);
}
