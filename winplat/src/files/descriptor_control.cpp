// FileDescriptorSddl: the descriptor that rules a file, for tests.
#include <winplat/files_control.h>

#include "files/file_rights.h"
#include "security/sddl_format.h"

namespace winplat {

std::u16string FileDescriptorSddl(std::u16string_view path) {
  try {
    files::WinPath p;
    if (files::resolve_path(path, p) != ERROR_SUCCESS) return {};
    auto info = files::host_info(p.host);
    if (!info) return {};
    return security::to_sddl(files::effective_descriptor(p, info->is_dir));
  } catch (...) {
    return {};
  }
}

}  // namespace winplat
