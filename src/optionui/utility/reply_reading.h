// Reading what the language monitor answered, bounded by what arrived: these take bytes from a peer.
#pragma once
#include <windows.h>

#include "common/lm_records.h"

namespace utility {

// The size a run announces, within what the monitor can have.
DWORD BelievedSize(DWORD announced);
// The bytes of a result chunk to take: its count, held to a chunk, to what arrived after its head
// (`received` bytes of the reply) and to the `room` left.
DWORD ChunkBytes(const LM_RESULT_CHUNK_REPLY& chunk, DWORD received, DWORD room);
// The reply data that arrived (`received` bytes of the reply), up to `limit` bytes.
DWORD ReceivedData(DWORD received, DWORD limit);
// A run's result: its head becomes the error block, the rest goes to the caller's buffer within the size
// it gives, lowered to what the rest holds.
void DeliverResult(const BYTE* result, DWORD size, SOFT_ERROR_INFO& error, BYTE* buffer, DWORD* bufferSize);

}  // namespace utility
