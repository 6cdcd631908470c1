// Second processes for cross-process tests. A test program registers child bodies with
// TESTKIT_CHILD(name); run_child starts the same program again, on the same machine root, running that
// body in a real separate process.
#pragma once
#include <string>
#include <vector>

namespace testkit {

using ChildBody = int (*)(const std::vector<std::string>& args);
bool register_child(const char* name, ChildBody body);

struct ChildProcess {
  int pid = -1;
  int status = -1;  // the exit code once waited for
  // Waits for the child; its exit code, or 128 + signal when it was killed. Later calls give the same
  // code again; -1 when no child was started.
  int wait();
};

// Starts the child `name` with args; it inherits the machine root and environment.
ChildProcess start_child(const std::string& name, const std::vector<std::string>& args = {});
// start_child + wait.
int run_child(const std::string& name, const std::vector<std::string>& args = {});

}  // namespace testkit

#define TESTKIT_CHILD(name)                                                                 \
  static int testkit_child_##name(const std::vector<std::string>& args);                    \
  static const bool testkit_child_registered_##name =                                        \
      ::testkit::register_child(#name, &testkit_child_##name);                               \
  static int testkit_child_##name([[maybe_unused]] const std::vector<std::string>& args)
