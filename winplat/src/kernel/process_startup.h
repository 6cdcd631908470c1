// What this process was started with: read when libwinplat loads (before the program's own code runs),
// from the hand-off of a CreateProcessW parent or, for a process started otherwise, from its host
// arguments.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace winplat::kernel::processes {

struct StartupState {
  std::u16string command_line;
  STARTUPINFOW startup{};  // lpDesktop and lpTitle unset; the texts are below
  std::optional<std::u16string> desktop;
  std::optional<std::u16string> title;
};

const StartupState& startup_state();

// A handle of this process to its standard stream fd (0, 1 or 2), made on first use.
HANDLE std_stream_handle(int fd);

}  // namespace winplat::kernel::processes
