#include "files/process_liveness.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>

namespace winplat::files {
namespace {

// Reads state and start time from /proc/<pid>/stat; false when the process is gone.
bool read_stat(int pid, char& state, uint64_t& start) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return false;
  size_t close = text.rfind(')');  // the command name may contain spaces and parentheses
  if (close == std::string::npos) return false;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  fields >> state;
  // After the state come fields 4..21; the start time is field 22.
  for (int i = 4; i <= 21 && fields >> field; ++i) {
  }
  return static_cast<bool>(fields >> start);
}

}  // namespace

ProcessStamp current_process_stamp() {
  // Read once per process; a forked child has another pid and reads its own.
  static std::atomic<int> cached_pid{0};
  static std::atomic<uint64_t> cached_start{0};
  int pid = static_cast<int>(::getpid());
  if (cached_pid.load() != pid) {
    uint64_t start = 0;
    char state = 0;
    read_stat(pid, state, start);
    cached_start = start;
    cached_pid = pid;
  }
  return ProcessStamp{pid, cached_start.load()};
}

bool process_alive(const ProcessStamp& p) {
  if (p.pid <= 0) return false;
  if (p.pid == ::getpid()) return p == current_process_stamp();
  char state = 0;
  uint64_t start = 0;
  if (!read_stat(p.pid, state, start)) return false;
  return state != 'Z' && state != 'X' && start == p.start;
}

}  // namespace winplat::files
