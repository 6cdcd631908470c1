// Controls of the machine's registry for tests and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstddef>

namespace winplat {

// Registry keys this process holds open (predefined keys do not count): tests look for leaks with it.
WINPLAT_EXPORT size_t RegistryOpenKeyCount();
// What a restart of the machine does to the registry: every REG_OPTION_VOLATILE key goes.
WINPLAT_EXPORT void RegistryDropVolatileKeys();

}  // namespace winplat
