// The kernel module's name for the edge's failure helper.
#pragma once
#include "base/api_edge.h"

namespace winplat::kernel {

using edge::fail;

}  // namespace winplat::kernel
