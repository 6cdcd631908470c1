// Reading and writing the PendingFileRenameOperations value (see pending_renames.h).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace winplat::files {

using RenamePairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The recorded pairs; empty when the value is missing.
RenamePairs read_pending_renames();
// Replaces the value (deletes it when `pairs` is empty).
DWORD write_pending_renames(const RenamePairs& pairs);
// Runs fn while holding the machine-wide lock that keeps read-modify-write of the value whole.
void with_pending_renames_lock(const std::function<void()>& fn);

}  // namespace winplat::files
