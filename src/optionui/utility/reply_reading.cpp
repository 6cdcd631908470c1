/*
 * Turns lengths claimed by the monitor into lengths that can be copied, by taking the smallest of
 * the claim, what arrived and what fits.
 */
#include "reply_reading.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace utility {

DWORD BelievedSize(DWORD announced) { return std::min(announced, kLmResultSizeMax); }

DWORD ChunkBytes(const LM_RESULT_CHUNK_REPLY& chunk, DWORD received, DWORD room) {
  constexpr DWORD kHead = offsetof(LM_RESULT_CHUNK_REPLY, data);
  // Comparing before subtracting keeps a reply shorter than its head from wrapping to a huge
  // count. With 112 bytes received and a 12-byte head, 100 arrived, even if the chunk claims 5000.
  DWORD arrived = received > kHead ? std::min<DWORD>(received, sizeof(chunk)) - kHead : 0;
  return std::min({chunk.count, DWORD(LM_CHUNK_MAX), arrived, room});
}

DWORD ReceivedData(DWORD received, DWORD limit) {
  constexpr DWORD kHead = offsetof(LM_REPLY, data);
  DWORD data = received > kHead ? std::min<DWORD>(received, sizeof(LM_REPLY)) - kHead : 0;
  return std::min(data, limit);
}

void DeliverResult(const BYTE* result, DWORD size, SOFT_ERROR_INFO& error, BYTE* buffer, DWORD* bufferSize) {
  constexpr DWORD kHeadBytes = sizeof(SOFT_ERROR_INFO);
  std::memset(&error, 0, sizeof(error));
  std::memcpy(&error, result, std::min(size, kHeadBytes));
  if (size <= kHeadBytes || !buffer || !bufferSize) return;
  DWORD rest = size - kHeadBytes;
  std::memcpy(buffer, result + kHeadBytes, std::min(rest, *bufferSize));
  // The size is lowered but never raised, so a cut result leaves it as given.
  if (rest < *bufferSize) *bufferSize = rest;
}

}  // namespace utility
