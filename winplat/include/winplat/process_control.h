// Controls of the process module for tests and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <string_view>

namespace winplat {

// A primary token for `user` in terminal session `session` of this machine (TOKEN_ALL_ACCESS), as a
// service gets one for a logged-on user; CreateProcessAsUserW starts programs with it. Close it with
// CloseHandle.
WINPLAT_EXPORT HANDLE CreateSessionToken(std::string_view user, DWORD session);

}  // namespace winplat
