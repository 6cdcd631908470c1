// Moves and deletions put off until the next restart, kept as Windows keeps them: the REG_MULTI_SZ value
// PendingFileRenameOperations under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager, a pair of
// strings per operation: "\??\C:\source", then "\??\C:\target" ("!\??\C:\target" when it may replace an
// existing file) or "" for a deletion.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winplat::files {

// Appends one operation; the Win32 error of the registry write.
DWORD record_pending_rename(std::u16string_view source, std::optional<std::u16string_view> target, bool replace);

}  // namespace winplat::files
