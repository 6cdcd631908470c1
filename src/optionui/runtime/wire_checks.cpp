/*
 * Judges received protocol bytes against fixed sizes and magic words. The whole-message checks
 * give 0 or an error code, which for replies a table assigns to the command, while the frame
 * functions write, check and step through a socket frame. Nothing is kept here between calls: the
 * state of a frame in progress lives in the caller's variables.
 */
#include "optionui/runtime/wire_checks.h"

#include "optionui/runtime/le_bytes.h"
#include "optionui/runtime/ou_errors.h"

namespace ou::wire {
namespace {

constexpr size_t kRequestSize = sizeof(OU_MSG_HEADER);
constexpr size_t kReplySize = sizeof(OU_SERVER_REGISTER_RESPONSE);
constexpr size_t kFrameSize = sizeof(OU_SOCK_MSG_HEADER);

struct ReplyRule {
  DWORD command;
  bool exactSize;  // register and server-procedure answers carry no payload
  DWORD code;
};

constexpr ReplyRule kReplyRules[] = {
    {OU_MSG_CMD_MESSAGE, false, OU_ERR_BAD_HEADER},
    {OU_MSG_CMD_REGISTER, true, OU_ERR_SHORT_READ},
    {OU_MSG_CMD_UNREGISTER, false, OU_ERR_UNREGISTER},
    {OU_MSG_CMD_SERVER_PROC, true, OU_ERR_SHORT_READ},
};

}  // namespace

bool RequestHeaderIntact(std::span<const uint8_t> header) {
  return header.size() >= kRequestSize && U32Is(header, 0, OU_MSG_MAGIC) && U32Is(header, 4, kRequestSize) &&
         U32Is(header, offsetof(OU_MSG_HEADER, endMagic), OU_MSG_END_MAGIC);
}

bool ReplyHeaderIntact(std::span<const uint8_t> header) {
  return header.size() >= kReplySize && U32Is(header, 0, OU_RESPONSE_MAGIC) && U32Is(header, 4, kReplySize) &&
         U32Is(header, offsetof(OU_SERVER_REGISTER_RESPONSE, endMagic), OU_RESPONSE_END_MAGIC);
}

DWORD RequestFault(std::span<const uint8_t> request) {
  return RequestHeaderIntact(request) ? 0 : OU_ERR_BAD_HEADER;
}

DWORD ReplyFault(std::span<const uint8_t> reply, DWORD command) {
  // Row 0, the message rule, stays in force when no row matches, so an unknown command is checked
  // as a message reply.
  ReplyRule rule = kReplyRules[0];
  for (const ReplyRule& r : kReplyRules)
    if (r.command == command) rule = r;
  if (rule.exactSize && reply.size() != kReplySize) return rule.code;
  return ReplyHeaderIntact(reply) ? 0 : rule.code;
}

bool FrameHeaderValid(std::span<const uint8_t> header, DWORD limit) {
  auto length = ReadU32(header, 8);
  return U32Is(header, 0, OU_SOCK_MAGIC) && U32Is(header, 4, kFrameSize) && length && *length != 0 &&
         *length <= limit;
}

void WriteFrameHeader(std::span<uint8_t> header, DWORD length) {
  WriteU32(header, 0, OU_SOCK_MAGIC);
  WriteU32(header, 4, kFrameSize);
  WriteU32(header, 8, length);
}

// The payload is tested in the same call that accepts the header. With a length of 11, 8 bytes
// give NeedMore, 12 set the state to 1 and give NeedMore, 23 give Complete. The caller resets
// state for the next frame.
FrameStep AdvanceFrame(DWORD& state, DWORD& payloadLength, std::span<const uint8_t> received, DWORD limit) {
  if (state == kFrameHeaderState) {
    if (received.size() < kFrameSize) return FrameStep::NeedMore;
    if (!FrameHeaderValid(received, limit)) return FrameStep::Bad;
    payloadLength = *ReadU32(received, 8);
    state = kFramePayloadState;
  }
  // Also guards the subtraction below, which would wrap for fewer than 12 bytes.
  if (state != kFramePayloadState || received.size() < kFrameSize) return FrameStep::Bad;
  return received.size() - kFrameSize >= payloadLength ? FrameStep::Complete : FrameStep::NeedMore;
}

}  // namespace ou::wire
