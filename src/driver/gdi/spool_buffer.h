// The single path of the print stream to the spooler: a per-record buffer that gathers the small
// packets and raster lines into large WritePrinter calls. The first refused write silences the rest of
// the job (the spooler has cancelled it or lost the port), so nothing half-written follows.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

struct SPOOL_PIECE {
  const void* data;
  DWORD length;
};

// The record's capacity, 0 while it has no buffer (data then goes straight to the spooler).
UINT32 SpoolBufferCapacity(const PDEV* p);
BYTE* SpoolBufferData(PDEV* p);
// WritePrinter until every byte is taken or a write fails. False exactly when the job's writes failed.
bool SpoolWriteLoop(PDEV* p, const void* data, DWORD length);
bool WriteSpoolData(PDEV* p, const void* data, DWORD length);
bool FlushSpoolBuffer(PDEV* p);
// Several pieces written as one unit; false without writing when they do not add up to total or a piece
// before `count` is missing.
bool WriteSpoolPieces(PDEV* p, int count, DWORD total, const SPOOL_PIECE* pieces);
// Writes the first `length` buffered bytes straight to the spooler and empties the buffer.
bool WriteSpoolPrefix(PDEV* p, DWORD length);
inline bool SpoolWriteFailed(const PDEV* p) { return (p->out.state & kOutWriteFailed) != 0; }
// Bytes that can still be buffered without a flush.
inline UINT32 SpoolBufferRoom(const PDEV* p) {
  return p->out.region && p->out.fill < p->out.capacity ? p->out.capacity - p->out.fill - 1 : 0;
}
// Room for `length` bytes at the end of the buffer when they fit without a flush (exactly when any
// sequence of writes adding up to `length` would be buffered without one); the fill already counts them.
// nullptr when they do not fit: the caller writes through WriteSpoolData instead.
inline BYTE* SpoolReserve(PDEV* p, DWORD length) {
  if (length > SpoolBufferRoom(p)) return nullptr;
  BYTE* at = p->out.region + kOutputDataOffset + p->out.fill;
  p->out.fill += length;
  return at;
}
