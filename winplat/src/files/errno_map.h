// Host errno values as the Win32 errors Windows reports for the same condition.
#pragma once
#include <windows.h>

namespace winplat::files {

constexpr DWORD kErrorNotSameDevice = 17;  // ERROR_NOT_SAME_DEVICE, missing from the shared error header

DWORD win32_error_from_errno(int err);

}  // namespace winplat::files
