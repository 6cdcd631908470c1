// The start of every process linked with winplat: the exit-code recorder is installed, a hand-off from
// the parent is taken over (current folder, Windows environment, start-up information), the process
// joins its machine's process table, and a child started suspended waits at its gate.
#include "kernel/process_startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "base/paths.h"
#include "base/utf16.h"
#include "core/environment_store.h"
#include "kernel/process_cmdline.h"
#include "kernel/process_handoff.h"
#include "kernel/process_table.h"

namespace winplat::kernel::processes {
namespace {

StartupState* g_state = nullptr;  // set once, at load

// The host arguments of a process not started by CreateProcessW, quoted as a Windows command line.
std::u16string host_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string line;
  for (size_t i = 0; i < raw.size();) {
    size_t end = raw.find('\0', i);
    if (end == std::string::npos) end = raw.size();
    if (!line.empty()) line += u' ';
    line += quote_argument(from_utf8(std::string_view(raw).substr(i, end - i)));
    i = end + 1;
  }
  return line;
}

// The parent's environment replaces the machine's defaults whole.
void apply_environment(const Variables& vars) {
  std::set<std::u16string> given;
  for (const auto& [name, value] : vars) given.insert(fold_upper(name));
  for (const auto& [name, value] : parse_environment_block(environment::block().c_str()))
    if (!given.count(fold_upper(name))) environment::set(name, std::nullopt);
  for (const auto& [name, value] : vars) environment::set(name, value);
}

void record_own_exit(int status, void*) {
  auto map = shared::region_map_if_mapped();
  if (!map) return;
  {
    std::lock_guard guard(map->locals_lock);
    if (!map->self_registered) return;
  }
  record_exit(*map, self_key(), static_cast<DWORD>(status));
}

// CREATE_SUSPENDED: the parent writes one byte on ResumeThread. A parent that ends without resuming
// closes the gate: the child ends too instead of waiting for ever.
void pass_gate(int fd) {
  char go = 0;
  ssize_t n = 0;
  do {
    n = ::read(fd, &go, 1);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n == 1) return;
  if (auto map = shared::region_map_if_mapped()) record_exit(*map, self_key(), ERROR_PROCESS_ABORTED);
  ::_exit(1);
}

void start(StartupState& s) {
  ::on_exit(&record_own_exit, nullptr);
  Handoff h = take_handoff();
  s.command_line = h.command_line ? *h.command_line : host_command_line();
  s.startup = h.startup;
  s.startup.cb = sizeof(STARTUPINFOW);
  s.desktop = h.desktop;
  s.title = h.title;
  const char* machine = std::getenv("ORBELL_MACHINE");
  if (machine && *machine) shared::region_map();
  if (h.current_directory) paths::set_current_directory(*h.current_directory);
  if (h.environment) apply_environment(*h.environment);
  if (h.gate_fd >= 0) pass_gate(h.gate_fd);
}

// Runs with the library's static initialisers, after those of base/ and core/ (link order), before
// any module or program that uses winplat.
__attribute__((constructor)) void start_process() {
  g_state = new StartupState;
  try {
    start(*g_state);
  } catch (...) {
    // A machine that cannot be reached leaves the process outside its process table.
  }
}

}  // namespace

const StartupState& startup_state() { return *g_state; }

}  // namespace winplat::kernel::processes
