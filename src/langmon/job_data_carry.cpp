/*
 * Sizes the next read of job data and sends the carried bytes through FilterPrintStream to the
 * printer, with the carried count linking the two steps.
 */
#include "langmon/job_data_carry.h"

#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/lm_model.h"
#include "langmon/port_io.h"
#include "langmon/send_loop.h"

bool NextJobDataPiece(LM_PORT_RECORD* port, UINT64 left, DWORD carried, DWORD* piece, bool* wait) {
  *wait = false;
  *piece = DWORD(std::min<UINT64>(left, kPortPieceMax));
  if (kModelA && IsWinderMode(port)) {
    DWORD need = kPacedFreeBytes;
    if (!WinderQuestion(port, true, &need)) return false;
    DWORD room = PrinterFreeBuffer(port);
    // The piece is not yet cut to the room here, so a caller must test the wait flag before using
    // it.
    if (room < need) {
      *wait = true;
      return true;
    }
    *piece = std::min(*piece, room);
    // With room for 1000 bytes and 300 carried, a piece of 1000 becomes 700; a piece no larger
    // than the carry becomes 0.
    if (*piece + carried > room) *piece = *piece > carried ? *piece - carried : 0;
  }
  if (*piece + carried > kPortPieceMax) *piece = *piece > carried ? *piece - carried : 0;
  return true;
}

bool SendCarriedJobData(LM_PORT_RECORD* port, JobDataCarry& b) {
  DWORD outLength = 0;
  DWORD consumed = FilterPrintStream(port, b.carry.get(), b.carried, b.out.get(), &outLength);
  const BYTE* data = b.out.get();
  if (consumed == 0) {
    consumed = outLength = b.carried;
    data = b.carry.get();
  }
  CountPages(port, data, outLength);
  if (!PortWrite(port, data, outLength)) return false;
  // Reached only after a successful write, so a failed one leaves the carry intact.
  std::memmove(b.carry.get(), b.carry.get() + consumed, b.carried - consumed);
  b.carried -= consumed;
  return true;
}
