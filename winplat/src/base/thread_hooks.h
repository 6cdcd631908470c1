// Threads started through winplat announce themselves, so loaded modules get DLL_THREAD_ATTACH and
// DLL_THREAD_DETACH as on Windows. The kernel module runs the hooks; the module loader registers one.
#pragma once
#include <windows.h>

namespace winplat {

using ThreadHook = void (*)(bool attach);
WINPLAT_EXPORT void add_thread_hook(ThreadHook hook);
// Called on the new thread before its start routine (attach) and after it returns (detach).
WINPLAT_EXPORT void run_thread_hooks(bool attach);

}  // namespace winplat
