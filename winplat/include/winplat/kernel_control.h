// Views of the kernel module for tests. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstddef>

namespace winplat {

// Threads started with CreateThread or _beginthreadex in this process that have not ended yet.
WINPLAT_EXPORT size_t LiveThreadCount();
// Threads blocked in a wait on the object behind h (tests use it to know a waiter is in place).
WINPLAT_EXPORT size_t BlockedWaiterCount(HANDLE h);
// Named events, mutexes and semaphores of this process that still have an open handle.
WINPLAT_EXPORT size_t NamedObjectCount();

}  // namespace winplat
