// Inspector of debugger output: the machine's debug log that every process appends to, and this
// process's own record of OutputDebugString calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

struct DebugLine {
  unsigned pid = 0;
  unsigned tid = 0;
  std::string text;  // UTF-8, one line per call
};

// Every line of <root>/log/debug.log, in the order written.
std::vector<DebugLine> debug_log();
// The lines one process wrote.
std::vector<DebugLine> debug_log_of(unsigned pid);
// Whether any process wrote a line containing `fragment`.
bool debug_log_contains(std::string_view fragment);

// The texts this process passed to OutputDebugString (UTF-8, exactly as passed), and a reset.
std::vector<std::string> debug_output();
void clear_debug_output();

}  // namespace testkit
