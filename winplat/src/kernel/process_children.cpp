// Reaping the processes this process started.
#include "kernel/process_children.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace winplat::kernel::processes {
namespace {

struct Child {
  ProcessKey key;
  bool reaped = false;
  int gate_fd = -1;
};

struct Children {
  std::mutex lock;
  std::unordered_map<int32_t, Child> by_pid;
};

Children& children() {
  static auto* c = new Children;
  return *c;
}

// What Windows reports for a program that ended by a fault rather than by exiting.
DWORD code_of(int status) {
  if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
  if (!WIFSIGNALED(status)) return 1;
  switch (WTERMSIG(status)) {
    case SIGSEGV:
    case SIGBUS:
      return 0xC0000005;  // STATUS_ACCESS_VIOLATION
    case SIGILL:
      return 0xC000001D;  // STATUS_ILLEGAL_INSTRUCTION
    case SIGFPE:
      return 0xC0000094;  // STATUS_INTEGER_DIVIDE_BY_ZERO
    case SIGABRT:
      return 3;  // abort()
    default:
      return 1;
  }
}

void close_gate(Child& c) {
  if (c.gate_fd >= 0) ::close(c.gate_fd);
  c.gate_fd = -1;
}

void reap(std::shared_ptr<shared::RegionMap> map, ProcessKey key) {
  int status = 0;
  pid_t r = -1;
  do {
    r = ::waitpid(key.pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  record_exit(*map, key, r == key.pid ? code_of(status) : 1);
  {
    std::lock_guard guard(children().lock);
    auto it = children().by_pid.find(key.pid);
    if (it != children().by_pid.end() && it->second.key == key) {
      it->second.reaped = true;
      close_gate(it->second);
    }
  }
  shared::publish_change(map->region());
}

}  // namespace

void adopt_child(std::shared_ptr<shared::RegionMap> map, const ProcessKey& child, int gate_fd) {
  {
    std::lock_guard guard(children().lock);
    Child& c = children().by_pid[child.pid];
    close_gate(c);  // an earlier child with this pid has long been reaped
    c = Child{child, false, gate_fd};
  }
  std::thread(reap, std::move(map), child).detach();
}

std::optional<bool> child_reaped(const ProcessKey& process) {
  std::lock_guard guard(children().lock);
  auto it = children().by_pid.find(process.pid);
  if (it == children().by_pid.end() || !(it->second.key == process)) return std::nullopt;
  return it->second.reaped;
}

bool open_gate(const ProcessKey& child) {
  std::lock_guard guard(children().lock);
  auto it = children().by_pid.find(child.pid);
  if (it == children().by_pid.end() || !(it->second.key == child) || it->second.gate_fd < 0) return false;
  char go = 1;
  ssize_t n = 0;
  do {
    n = ::write(it->second.gate_fd, &go, 1);
  } while (n < 0 && errno == EINTR);
  close_gate(it->second);
  return n == 1;
}

}  // namespace winplat::kernel::processes
