#include "testkit/child.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace testkit {
namespace {

std::map<std::string, ChildBody>& children() {
  static std::map<std::string, ChildBody> m;
  return m;
}

constexpr const char* kChildFlag = "--testkit-child=";

}  // namespace

// Two bodies under one name would leave one test running the other's child: refuse at start-up.
bool register_child(const char* name, ChildBody body) {
  if (!children().emplace(name, body).second) {
    (void)std::fprintf(stderr, "testkit: child \"%s\" is defined twice\n", name);
    std::abort();
  }
  return true;
}

int ChildProcess::wait() {
  if (pid <= 0) return status;
  int raw = 0;
  if (::waitpid(pid, &raw, 0) != pid) return -1;
  pid = -1;
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return status;
}

ChildProcess start_child(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv_s = {"/proc/self/exe", kChildFlag + name};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  ChildProcess child;
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("posix_spawn failed");
  child.pid = pid;
  return child;
}

int run_child(const std::string& name, const std::vector<std::string>& args) { return start_child(name, args).wait(); }

// Called from the test main before GoogleTest: runs a child body when asked to.
bool maybe_run_child(int argc, char** argv, int& exit_code) {
  if (argc < 2 || std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) != 0) return false;
  std::string name = argv[1] + std::strlen(kChildFlag);
  auto it = children().find(name);
  if (it == children().end()) {
    exit_code = 127;
    return true;
  }
  exit_code = it->second(std::vector<std::string>(argv + 2, argv + argc));
  return true;
}

}  // namespace testkit
