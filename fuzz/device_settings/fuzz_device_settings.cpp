// What the printer answers to a device-settings query or setting frame is outside input. Any bytes, in
// a reply area exactly as long as the utility API says it returned, are read without leaving that area;
// a value is handed over only from a reply that matches the query, within the caller's room, and the
// caller's buffer is left as it was otherwise.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/ui/device_transfer.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const WORD id = static_cast<WORD>(data[0] | data[1] << 8);
  const WORD room = data[2];
  const bool acknowledgement = data[3] & 1;
  data += 4, size -= 4;
  const size_t returned = size > 256 ? 256 : size;
  std::vector<BYTE> reply(data, data + returned);  // nothing readable past what was returned

  DEVICE_SETTING_FRAMES frames;
  Require(BuildSettingsPacket(&frames, id, id) == &frames);
  if (acknowledgement) {
    DWORD result = CheckAcknowledgement(frames, reply.data(), static_cast<DWORD>(returned));
    Require(result == 0 || result == TRANSFER_BAD_REPLY || result == TRANSFER_REJECTED);
    if (result == 0) Require(returned >= 13 && reply[3] == 8 && reply[4] == 0 && reply[9] == 0 && reply[10] == 0);
    return 0;
  }
  std::vector<BYTE> value(room, 0xA5);
  WORD got = room;
  DWORD result = TakeSettingReply(frames, reply.data(), static_cast<DWORD>(returned), value.data(), &got);
  Require(result == 0 || result == TRANSFER_BAD_REPLY || result == TRANSFER_BUFFER_TOO_SMALL);
  if (result == 0) {
    Require(got <= room && got <= 245 && static_cast<size_t>(got) + 11 <= returned);
    Require(std::memcmp(reply.data(), "CF;", 3) == 0 && reply[6] == (id & 0xFF) && reply[7] == (id >> 8));
    Require(got == 0 || std::memcmp(value.data(), reply.data() + 9, got) == 0);  // room 0: no buffer at all
    for (size_t i = got; i < room; ++i) Require(value[i] == 0xA5);
  } else {
    Require(got == room);
    for (BYTE b : value) Require(b == 0xA5);
  }
  return 0;
}
