// The version resource of a file on disk, read from its resource section without loading it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace winplat::resources {

// ERROR_SUCCESS with the VS_VERSIONINFO bytes in `out`; ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a
// missing file, ERROR_BAD_FORMAT for a file that is no module, ERROR_RESOURCE_DATA_NOT_FOUND for a
// module without resources, ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version resource. A bare file
// name is looked for as LoadLibrary looks for it.
DWORD read_version_resource(std::u16string_view file, std::vector<uint8_t>& out);

// What GetFileVersionInfoSizeW reports for a resource of `size` bytes: the block, a marker, and as much
// again for the ANSI texts of VerQueryValueA.
inline DWORD version_buffer_size(size_t size) { return static_cast<DWORD>(((size + 3) & ~size_t(3)) * 2 + 4); }

}  // namespace winplat::resources
