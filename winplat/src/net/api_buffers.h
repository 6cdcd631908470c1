// Blocks that the session and network-management functions hand out for the caller to give back
// (WTSFreeMemory, NetApiBufferFree). Each family knows its live blocks, so a pointer it did not hand
// out is refused instead of corrupting the heap.
#pragma once
#include <cstddef>

namespace winplat::net {

enum class BufferFamily { kWts, kNetApi };

// Zero-filled; nullptr when out of memory.
void* buffer_alloc(BufferFamily family, size_t bytes);
// False (nothing freed) for a pointer that is not a live block of the family.
bool buffer_free(BufferFamily family, void* block);
size_t live_buffers(BufferFamily family);

}  // namespace winplat::net
