// The machine's log of spooler changes in <root>/spool/.notify, mapped shared by every process: a ring
// of the latest changes, each with its printer's name, that change-notification handles read from
// their own cursor. A reader whose cursor fell more than the ring behind has lost changes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool::changes {

inline constexpr uint32_t kRingEntries = 256;

inline constexpr uint32_t kAllFields = 0xFFFFFFFFu;

struct Change {
  uint32_t flags = 0;  // PRINTER_CHANGE_*
  DWORD job = 0;
  uint32_t fields = kAllFields;  // bit n: the printer's (or, for a job change, the job's) field n changed
  std::u16string printer;        // the printer's name after the change
  std::u16string old_name;       // a rename: the name before; empty otherwise
};

// Appends a change for every reader of the machine. Best effort: a log that cannot be mapped loses it.
WINPLAT_EXPORT void post(uint32_t flags, std::u16string_view printer, DWORD job = 0, std::u16string_view old_name = {},
                         uint32_t fields = kAllFields);

// The count of changes ever posted on this machine; nullopt when the log cannot be mapped.
std::optional<uint64_t> head();
// The count of printer renames posted on this machine (0 when the log cannot be mapped).
uint64_t renames();

struct ReadResult {
  std::vector<Change> changes;  // from the cursor up to the head
  bool lost = false;            // some were overwritten before this read
  uint64_t next = 0;            // the cursor to read from next time
};
ReadResult read_from(uint64_t cursor);

}  // namespace winplat::spool::changes
