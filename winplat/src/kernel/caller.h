// Who the calling thread acts as, for the access checks of named objects and pipes.
#pragma once
#include "kernel/token_thread.h"

namespace winplat::kernel {

inline machine::Identity caller_identity() { return processes::effective_identity(); }

}  // namespace winplat::kernel
