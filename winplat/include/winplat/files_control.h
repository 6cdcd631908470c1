// Controls of the machine's files for tests and tools: the operations recorded for the next restart, a
// simulated restart that carries them out, and the security descriptor that rules a file. Not part of
// the Windows API.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winplat {

// The operations MoveFileExW(MOVEFILE_DELAY_UNTIL_REBOOT) recorded, in order, exactly as the registry
// keeps them: ("\??\C:\source", "\??\C:\target"), with "!" before a target that may be replaced, and ""
// as the target of a deletion.
WINPLAT_EXPORT std::vector<std::pair<std::u16string, std::u16string>> PendingRenames();

// What a restart does to files: applies the recorded operations in order (renames, replacements,
// deletions; one that cannot be done is skipped, as the session manager skips it) and clears the value.
// Returns the number of operations carried out.
WINPLAT_EXPORT size_t SimulateReboot();

// The descriptor that rules the file or folder at `path` (its own, or what it inherits from its folders
// and the machine's defaults) as a descriptor string; empty when the path is bad or does not exist.
WINPLAT_EXPORT std::u16string FileDescriptorSddl(std::u16string_view path);

}  // namespace winplat
