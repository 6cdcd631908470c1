// The C run-time's thread functions.
#pragma once
#include <windows.h>

// Starts a thread like CreateThread; the handle as an integer, 0 on failure (errno set).
WINPLAT_EXTERN_C WINPLAT_EXPORT uintptr_t __cdecl _beginthreadex(void* security, unsigned stack_size,
                                                                  unsigned(__stdcall* start_address)(void*),
                                                                  void* arglist, unsigned initflag,
                                                                  unsigned* thrdaddr);
WINPLAT_EXTERN_C WINPLAT_EXPORT void __cdecl _endthreadex(unsigned retval) __attribute__((noreturn));
