// Programs of the build started inside the machine through CreateProcessW: copy a program into a
// folder of drive C:, start it with a Windows command line, wait for it and read its exit code.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace testkit {

// Copies the build's program (a host path) into the machine's Windows folder `folder` (created when
// missing), under `name` or its own file name; the Windows path of the copy.
std::u16string install_program(const std::string& host_program, std::u16string_view folder,
                               std::u16string_view name = {});

// A started process; its handles are closed with the object.
class Process {
 public:
  Process() = default;
  explicit Process(const PROCESS_INFORMATION& info) : info_(info) {}
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  explicit operator bool() const { return info_.hProcess != nullptr; }
  const PROCESS_INFORMATION& info() const { return info_; }
  HANDLE handle() const { return info_.hProcess; }
  DWORD pid() const { return info_.dwProcessId; }
  // Waits for the end (bounded); its exit code, or STILL_ACTIVE when it did not end in time.
  DWORD finish(DWORD timeout_ms = 60000);

 private:
  PROCESS_INFORMATION info_{};
};

struct StartOptions {
  LPCWSTR application = nullptr;
  DWORD flags = 0;
  LPVOID environment = nullptr;
  LPCWSTR directory = nullptr;
  const STARTUPINFOW* startup = nullptr;  // default: an empty STARTUPINFOW
  HANDLE token = nullptr;                 // CreateProcessAsUserW with this token
  bool inherit_handles = false;
};

// CreateProcessW (or CreateProcessAsUserW) with the command line; an empty Process and the last error
// on failure.
Process start_process(std::u16string command_line, const StartOptions& options = {});

}  // namespace testkit
