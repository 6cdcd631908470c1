// The SRW lock operations, for condition variables.
#pragma once
#include <windows.h>

namespace winplat::kernel {

bool try_exclusive(PSRWLOCK lock);
bool try_shared(PSRWLOCK lock);
void acquire_exclusive(PSRWLOCK lock);
void acquire_shared(PSRWLOCK lock);
void release_exclusive(PSRWLOCK lock);
void release_shared(PSRWLOCK lock);

}  // namespace winplat::kernel
