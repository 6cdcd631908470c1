// CreateFileW hands "\\.\" names to the module that owns them: a module registers an opener for its
// prefix (compared without case, e.g. u"\\\\.\\pipe\\"), typically from a static initialiser:
//   static const bool registered = winplat::files::register_device_opener(u"\\\\.\\pipe\\", &open_pipe);
// The opener gets CreateFileW's arguments and returns what CreateFileW returns, setting the last error.
#pragma once
#include <windows.h>

#include <string_view>

namespace winplat::files {

using DeviceOpener = HANDLE (*)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags_and_attributes, HANDLE template_file);

// Exported so tests can register a probe device. With `any_server`, the prefix "\\.\X\" also matches
// "\\SERVER\X\" for any server name (pipes are reached that way); the opener then judges the server.
WINPLAT_EXPORT bool register_device_opener(std::u16string_view prefix, DeviceOpener opener, bool any_server = false);
// The opener of the longest registered prefix of `name`, or nullptr.
DeviceOpener find_device_opener(std::u16string_view name);

}  // namespace winplat::files
