// Checks of received protocol bytes, without side effects: the request and reply headers as a receiver
// sees them, and the socket frame header with the incremental frame assembly of a listener slot.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

#include "optionui/runtime/ou_records.h"

namespace ou::wire {

// The magic words and the size of a header image; false when the image is shorter than the header.
bool RequestHeaderIntact(std::span<const uint8_t> header);
bool ReplyHeaderIntact(std::span<const uint8_t> header);

// 0 when a received request begins with an intact request header, else OU_ERR_BAD_HEADER.
DWORD RequestFault(std::span<const uint8_t> request);
// 0 when a received answer to `command` is acceptable, else the code its receiver reports: message
// replies OU_ERR_BAD_HEADER (at least a whole header), register and server-procedure answers
// OU_ERR_SHORT_READ (exactly a header), unregister answers OU_ERR_UNREGISTER (at least a header).
DWORD ReplyFault(std::span<const uint8_t> reply, DWORD command);

// A frame header announcing a message of 1..limit bytes.
bool FrameHeaderValid(std::span<const uint8_t> header, DWORD limit);
void WriteFrameHeader(std::span<uint8_t> header, DWORD length);

// A listener slot's frame in the making: state 0 waits for the 12 header bytes, state 1 for the payload.
enum class FrameStep { NeedMore, Complete, Bad };
constexpr DWORD kFrameHeaderState = 0;
constexpr DWORD kFramePayloadState = 1;
// Called after bytes arrived; `received` holds everything received for this frame so far (receives
// never ask for more than 12 + limit bytes). Checks the header once, then waits for the payload.
FrameStep AdvanceFrame(DWORD& state, DWORD& payloadLength, std::span<const uint8_t> received, DWORD limit);

}  // namespace ou::wire
