// The exported edge of the module and resource functions: no exception leaves, failures set the last
// error, and a fault switch of the function's name can make it fail.
#pragma once
#include <windows.h>

#include "base/api_edge.h"

namespace winplat::modules {

using edge::fail;

}  // namespace winplat::modules
