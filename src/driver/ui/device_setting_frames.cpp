// The printer's soft-mode frames for one setting: the query and prepare command packets, the setting
// frame and the checks of the printer's reply and acknowledgement.
//
//   "C" frame  "CF;" L(LE) ";" id(LE) ";" n data ";" sum     L = n + 6; sum = low byte of offsets 5..L+3
//   ack        "CR;" 08 00 ";" id(LE) ";" status(LE) ";" sum
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
#include <cstring>

namespace {

constexpr BYTE kEsc = 0x1B, kOpen = 0x7B, kClose = 0x7D, kSemicolon = ';';
constexpr BYTE kQueryCommand = 'f', kPrepareCommand = 'w';
constexpr size_t kBufferBytes = 256;
// The data bytes a setting frame may carry: the frame and the zero after it fill the buffer.
constexpr WORD kMaxSentData = kBufferBytes - 12;
// The data bytes a reply may carry: the whole frame lies in the reply area.
constexpr WORD kMaxReplyData = kBufferBytes - 11;
constexpr WORD kAckLength = 8;
constexpr size_t kDataAt = 9;

BYTE Low(WORD v) { return static_cast<BYTE>(v & 0xFF); }
BYTE High(WORD v) { return static_cast<BYTE>(v >> 8); }
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

BYTE Sum(const BYTE* from, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += from[i];
  return static_cast<BYTE>(sum);
}

// "C?;" L ";" id ";" with L left as it is.
void WriteHead(BYTE* p, BYTE kind, WORD id) {
  p[0] = 'C', p[1] = kind, p[2] = kSemicolon, p[5] = kSemicolon;
  p[6] = Low(id), p[7] = High(id), p[8] = kSemicolon;
}

}  // namespace

DEVICE_SETTING_FRAMES* BuildSettingsPacket(DEVICE_SETTING_FRAMES* frames, WORD queryId, WORD settingId) {
  if (!frames) return nullptr;
  std::memset(frames, 0, sizeof *frames);
  WriteHead(frames->replyHead, 'F', queryId);

  BYTE* q = frames->query;
  q[0] = kEsc, q[1] = kOpen, q[2] = 5, q[3] = kQueryCommand, q[4] = Low(queryId), q[5] = High(queryId);
  q[6] = static_cast<BYTE>(kQueryCommand + q[4] + q[5]), q[7] = kClose;

  BYTE* a = frames->acknowledgement;
  WriteHead(a, 'R', settingId);
  a[3] = Low(kAckLength), a[4] = High(kAckLength), a[11] = kSemicolon;
  a[12] = static_cast<BYTE>(3 * kSemicolon + a[6] + a[7]);

  BYTE* w = frames->prepare;
  w[0] = kEsc, w[1] = kOpen, w[2] = 3, w[3] = kPrepareCommand, w[4] = kPrepareCommand, w[5] = kClose;

  WriteHead(frames->settingFrame, 'F', settingId);
  return frames;
}

bool CompleteSettingFrame(DEVICE_SETTING_FRAMES* frames, const BYTE* data, WORD n) {
  if (!frames || n > kMaxSentData || (n > 0 && !data)) return false;
  BYTE* f = frames->settingFrame;
  const WORD length = static_cast<WORD>(n + 6);
  f[3] = Low(length), f[4] = High(length);
  if (n > 0) std::memcpy(f + kDataAt, data, n);
  f[kDataAt + n] = kSemicolon;
  f[n + 10] = Sum(f + 5, n + 5u);
  f[n + 11] = 0;
  return true;
}

DWORD TakeSettingReply(const DEVICE_SETTING_FRAMES& frames, const BYTE* reply, DWORD returned, BYTE* value,
                       WORD* size) {
  if (!reply || !size || returned < 5 || returned > kBufferBytes) return TRANSFER_BAD_REPLY;
  if (std::memcmp(reply, frames.replyHead, 3) != 0) return TRANSFER_BAD_REPLY;
  const WORD length = Word(reply + 3);
  const auto n = static_cast<WORD>(length - 6);
  if (n > kMaxReplyData || DWORD{length} + 5 > returned) return TRANSFER_BAD_REPLY;
  if (std::memcmp(reply + 6, frames.replyHead + 6, 2) != 0) return TRANSFER_BAD_REPLY;
  if (Sum(reply + 5, length - 1u) != reply[length + 4]) return TRANSFER_BAD_REPLY;
  if (*size < n) return TRANSFER_BUFFER_TOO_SMALL;
  if (n > 0 && !value) return TRANSFER_BAD_ARGUMENT;
  if (n > 0) std::memcpy(value, reply + kDataAt, n);
  *size = n;
  return 0;
}

DWORD CheckAcknowledgement(const DEVICE_SETTING_FRAMES& frames, const BYTE* reply, DWORD returned) {
  const BYTE* expected = frames.acknowledgement;
  if (!reply || returned < sizeof frames.acknowledgement) return TRANSFER_BAD_REPLY;
  if (std::memcmp(reply + 3, expected + 3, 2) != 0 || std::memcmp(reply + 6, expected + 6, 2) != 0)
    return TRANSFER_BAD_REPLY;
  return std::memcmp(reply + 9, expected + 9, 2) == 0 ? 0 : TRANSFER_REJECTED;
}

#endif
