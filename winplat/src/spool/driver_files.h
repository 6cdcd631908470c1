// Copying a driver's files into its environment's "\3" folder, as AddPrinterDriverEx does.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "spool/spool_names.h"

namespace winplat::spool {

// The file-name part of a path.
std::u16string file_name_of(std::u16string_view path);

// Puts the file `given` (a full path or a bare name) into the "\3" folder. Without an APD_COPY_*
// flag it must already be in the driver directory (or "\3"); with one it is taken from its own path
// first. ERROR_SUCCESS or the error.
DWORD install_driver_file(const Environment& env, std::u16string_view given, DWORD copy_flags);

// Deletes a file of the "\3" folder.
void delete_driver_file(const Environment& env, std::u16string_view name);

}  // namespace winplat::spool
