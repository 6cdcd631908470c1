// The debugger output of this process, for tests. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace winplat {

// The texts passed to OutputDebugString in this process since the last clear (or machine switch),
// exactly as passed, oldest first.
WINPLAT_EXPORT std::vector<std::u16string> DebugOutput();
WINPLAT_EXPORT void ClearDebugOutput();
// The machine's debug log: lines "[<pid>:<tid>] <text>" in UTF-8, appended by every process.
WINPLAT_EXPORT std::filesystem::path DebugLogPath();

}  // namespace winplat
