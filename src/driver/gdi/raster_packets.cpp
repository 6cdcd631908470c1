// Packets around one label: its length and leading blank lines in the command frame, the blank feed,
// the page end and the job end.
#include "driver/common/command_packet.h"
#include "driver/gdi/raster_line.h"
#include "driver/gdi/spool_buffer.h"

namespace {

bool WriteFramed(PDEV* p, BYTE command, const BYTE* params, int count) {
  BYTE frame[16];
  int size = FrameCommandPacket(frame, command, params, count);
  return WriteSpoolData(p, frame, static_cast<DWORD>(size));
}

}  // namespace

bool WriteLabelLengthPacket(PDEV* p, UINT32 lines) {
  const BYTE t[4] = {static_cast<BYTE>(lines), static_cast<BYTE>(lines >> 8), static_cast<BYTE>(lines >> 16),
                     static_cast<BYTE>(lines >> 24)};
  return WriteFramed(p, 0x4C, t, 4);
}

// The printer counts the leading blank lines in 16 bits.
bool WriteLeadPacket(PDEV* p, UINT32 lead) {
  const BYTE a[2] = {static_cast<BYTE>(lead), static_cast<BYTE>(lead >> 8)};
  return WriteFramed(p, 0x54, a, 2);
}

bool WriteBlankFeed(PDEV* p, UINT16 lines) {
  if (!lines) return true;
  const BYTE feed[7] = {0x1B, 0x28, 0x76, 0x02, 0x00, static_cast<BYTE>(lines), static_cast<BYTE>(lines >> 8)};
  return WriteSpoolData(p, feed, sizeof feed);
}

bool WritePageEnd(PDEV* p) {
  const BYTE ff = 0x0C;
  return WriteSpoolData(p, &ff, 1);
}

bool WriteJobEnd(PDEV* p) { return WriteFramed(p, 0x40, nullptr, 0); }
