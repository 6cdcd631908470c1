// The streaming step: packets of one walk are held until the next write shows whether the job ends
// there; held packets go to the printer (through the override walk when any override is set) and into
// the job data file; a packet cut by the end of a write is carried to the next one; paced jobs wait
// until the printer has room.
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/preview_feed.h"
#include "langmon/send_loop.h"

namespace {

constexpr BYTE kJobEnd[6] = {0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};
constexpr DWORD kPaceWaitMs = 300;

// The walked bytes to the printer and the job data file; false when either failed.
bool SendWalked(LM_PORT_RECORD* port, const BYTE* packets, DWORD length) {
  BYTE rewritten[kLmPacketBufferBytes];
  const BYTE* send = packets;
  DWORD sendLength = length;
  if (OverridesActive(port, kOverrideCut | kOverrideDensity | kOverrideMirror)) {
    FilterPrintStream(port, packets, length, rewritten, &sendLength);
    send = rewritten;
  }
  CountPages(port, send, sendLength);
  bool sent = PortWrite(port, send, sendLength) != FALSE;
  bool kept = WriteJobData(port, packets, length);
  if (!sent) port->JobEndSeen = 0;
  return sent && kept;
}

// Walked packets go out when the printer is ready; otherwise they are only kept, and the step fails.
bool Deliver(LM_PORT_RECORD* port, const BYTE* packets, DWORD length) {
  if (!CheckPrinterReady(port, true)) {
    WriteJobData(port, packets, length);
    return false;
  }
  port->SentToPrinter = 1;
  return SendWalked(port, packets, length);
}

// Step 1: the packets held from the last write.
bool FlushHeld(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written, bool* done) {
  if (length == sizeof kJobEnd && std::memcmp(data, kJobEnd, sizeof kJobEnd) == 0) {
    port->JobEndSeen = 1;
    std::memcpy(port->PacketBuffer + port->PacketBytes, kJobEnd, sizeof kJobEnd);
    port->PacketBytes += sizeof kJobEnd;
    *written = sizeof kJobEnd;
    if (!PreviewFinishPage(port)) return false;
  }
  bool ok = Deliver(port, port->PacketBuffer, port->PacketBytes);
  port->PacketBytes = 0;
  *done = !ok || port->JobEndSeen;
  return ok;
}

// Step 5: nothing could be taken; the bytes wait in the carry buffer. A packet the carry buffer cannot
// hold whole can never be taken.
bool Carry(LM_PORT_RECORD* port, const BYTE* walked, DWORD walkedLength, DWORD newBytes, DWORD* written) {
  if (!CheckPrinterReady(port, true)) return false;
  if (walkedLength >= kLmCarryBufferBytes) {
    port->DetailCode = kDetailBadStream;
    return false;
  }
  if (walked != port->CarryBuffer) std::memcpy(port->CarryBuffer, walked, walkedLength);
  port->CarryBytes = walkedLength;
  *written = newBytes;
  return true;
}

// Taken bytes: the carried ones were reported by an earlier call.
void ReportTaken(LM_PORT_RECORD* port, DWORD consumed, DWORD carried, DWORD* written) {
  if (consumed >= carried) {
    *written = consumed - carried;
    port->CarryBytes = 0;
    return;
  }
  std::memmove(port->CarryBuffer, port->CarryBuffer + consumed, carried - consumed);
  port->CarryBytes = carried - consumed;
  *written = 0;
}

}  // namespace

bool SendJobData(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written) {
  *written = 0;
  if (port->PacketBytes) {
    bool done = false;
    bool ok = FlushHeld(port, data, length, written, &done);
    if (done) return ok;
  }
  const BYTE* walk = data;
  DWORD walkLength = length, carried = port->CarryBytes, appended = 0;
  if (carried) {
    appended = std::min(length, kLmCarryBufferBytes - carried);
    std::memcpy(port->CarryBuffer + carried, data, appended);
    walk = port->CarryBuffer;
    walkLength = carried + appended;
  }
  if (IsWinderMode(port)) {
    DWORD need = kPacedFreeBytes;
    if (!CheckPrinterReady(port, true) || !WinderQuestion(port, true, &need)) return false;
    DWORD room = PrinterFreeBuffer(port);
    if (room < need) {
      Sleep(kPaceWaitMs);
      return true;  // nothing taken: the spooler writes again
    }
    walkLength = std::min(walkLength, room);
  }
  DWORD out = 0;
  bool endBefore = port->JobEndSeen != 0;
  DWORD consumed = FilterChunk(port, walk, walkLength, &out);
  if (port->DetailCode) return false;
  if (consumed == 0) return Carry(port, walk, walkLength, carried ? appended : walkLength, written);
  ReportTaken(port, consumed, carried, written);
  if (port->JobEndSeen && !endBefore) {
    if (!Deliver(port, port->PacketBuffer, out)) return false;
  } else {
    port->PacketBytes = out;
  }
  return CheckPrinterReady(port, true);
}
