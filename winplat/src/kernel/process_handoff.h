// What a parent hands to the process it starts, through the child's host environment: the Windows
// command line, current folder, Windows environment, start-up information and the CREATE_SUSPENDED
// gate. The child reads (and removes) these variables when libwinplat loads, before any program code
// runs, so a process it starts in turn without CreateProcessW does not take them for its own.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winplat::kernel::processes {

using Variables = std::vector<std::pair<std::u16string, std::u16string>>;

struct Handoff {
  std::optional<std::u16string> command_line;
  std::optional<std::u16string> current_directory;
  std::optional<Variables> environment;
  STARTUPINFOW startup{};  // the pointers are unset; the texts are below
  std::optional<std::u16string> desktop;
  std::optional<std::u16string> title;
  int gate_fd = -1;  // CREATE_SUSPENDED: read one byte before running
};

// The host-environment entries ("NAME=value") that carry `h`.
std::vector<std::string> handoff_entries(const Handoff& h);
// Reads the hand-off of this process and removes it from the host environment.
Handoff take_handoff();
// Whether an entry of the host environment belongs to a hand-off (so it is not passed on as such).
bool is_handoff_entry(std::string_view entry);

// "name=value\0...\0\0" blocks of Windows environments, UTF-16.
Variables parse_environment_block(const char16_t* block);

}  // namespace winplat::kernel::processes
