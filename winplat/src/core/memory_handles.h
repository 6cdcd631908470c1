// The handle allocator behind GlobalAlloc and LocalAlloc. Both families share one table, as on
// Windows, where a Local handle is accepted by the Global functions and the other way round; each
// block remembers the family that allocated it for the live counters.
#pragma once
#include <windows.h>
#include <winplat/memory_control.h>

namespace winplat::memory {

enum class Family { kGlobal, kLocal };

// Every function sets the Windows last error on failure, as the matching Global*/Local* does.
void* handle_alloc(Family family, UINT flags, SIZE_T bytes);
void* handle_realloc(Family family, void* handle, SIZE_T bytes, UINT flags);
void* handle_free(void* handle);
SIZE_T handle_size(void* handle);
void* handle_lock(void* handle);
BOOL handle_unlock(void* handle);
void* handle_from_pointer(const void* pointer);
UINT handle_flags(Family family, void* handle);
MemoryUsage handle_usage(Family family);

}  // namespace winplat::memory
