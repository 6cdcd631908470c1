// The resource directory embedded in a module (format in winplat/src/resources/resource_blob.h), and
// the C++ source that puts it into the module's ".orbrsrc" section behind the exported accessor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "resource_set.h"

namespace orbrc {

std::vector<uint8_t> build_blob(const std::vector<Resource>& resources);
std::string blob_source(const std::vector<uint8_t>& blob, const std::string& origin);

}  // namespace orbrc
