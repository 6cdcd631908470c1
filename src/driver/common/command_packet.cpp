#include "driver/common/command_packet.h"
#include "driver/common/memory_helpers.h"

int FrameCommandPacket(BYTE* out, BYTE command, const BYTE* params, int count) {
  if (!out || count < 0 || (count > 0 && !params)) return 0;
  out[0] = 0x1B;
  out[1] = 0x7B;
  out[2] = static_cast<BYTE>(count + 3);
  out[3] = command;
  CopyBytes(out + 4, params, static_cast<SIZE_T>(count));
  BYTE sum = command;
  for (int i = 0; i < count; ++i) sum = static_cast<BYTE>(sum + params[i]);
  out[4 + count] = sum;
  out[5 + count] = 0x7D;
  return count + kCommandPacketOverhead;
}
