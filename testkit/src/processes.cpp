#include "testkit/processes.h"

#include <filesystem>
#include <utility>

#include "base/paths.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace testkit {

std::u16string install_program(const std::string& host_program, std::u16string_view folder, std::u16string_view name) {
  std::u16string target_name =
      name.empty() ? winplat::from_utf8(fs::path(host_program).filename().string()) : std::u16string(name);
  std::u16string windows = std::u16string(folder) + u"\\" + target_name;
  auto host_folder = winplat::paths::to_host(folder);
  auto host = winplat::paths::to_host(windows);
  if (!host_folder || !host) return {};
  fs::create_directories(*host_folder);
  fs::copy_file(host_program, *host, fs::copy_options::overwrite_existing);
  return windows;
}

Process::~Process() {
  if (info_.hProcess) CloseHandle(info_.hProcess);
  if (info_.hThread) CloseHandle(info_.hThread);
}

Process::Process(Process&& other) noexcept : info_(std::exchange(other.info_, {})) {}

Process& Process::operator=(Process&& other) noexcept {
  std::swap(info_, other.info_);
  return *this;
}

DWORD Process::finish(DWORD timeout_ms) {
  if (WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

Process start_process(std::u16string command_line, const StartOptions& o) {
  STARTUPINFOW empty{};
  empty.cb = sizeof(empty);
  auto* startup = const_cast<STARTUPINFOW*>(o.startup ? o.startup : &empty);
  PROCESS_INFORMATION info{};
  BOOL inherit = o.inherit_handles ? TRUE : FALSE;
  BOOL ok = o.token ? CreateProcessAsUserW(o.token, o.application, command_line.data(), nullptr, nullptr, inherit,
                                           o.flags, o.environment, o.directory, startup, &info)
                    : CreateProcessW(o.application, command_line.data(), nullptr, nullptr, inherit, o.flags,
                                     o.environment, o.directory, startup, &info);
  return ok ? Process(info) : Process();
}

}  // namespace testkit
