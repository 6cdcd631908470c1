// Starting a program of the machine: finding its file, then the host process with its hand-off.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/machine.h"
#include "kernel/process_handoff.h"
#include "kernel/process_table.h"

namespace winplat::kernel::processes {

struct Program {
  std::u16string windows;  // "C:\...\x.exe"
  std::filesystem::path host;
};

// The program CreateProcessW starts for these arguments: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a folder) or ERROR_BAD_EXE_FORMAT.
DWORD find_program(LPCWSTR application_name, std::u16string_view command_line, Program& out);

struct LaunchRequest {
  Program program;
  std::filesystem::path host_directory;  // of handoff.current_directory
  Handoff handoff;                       // gate_fd is set by spawn
  bool suspended = false;
  bool std_streams = false;  // STARTF_USESTDHANDLES: std_fds replace the host's standard streams
  int std_fds[3] = {-1, -1, -1};
  machine::Identity identity;
};

struct Launched {
  ProcessKey process;
  int gate_fd = -1;  // write end of the gate of a suspended child
};

// Starts the host process: ERROR_SUCCESS, or the Win32 error for the host's failure.
DWORD spawn(const LaunchRequest& request, Launched& out);

}  // namespace winplat::kernel::processes
