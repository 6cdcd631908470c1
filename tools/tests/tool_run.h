// orbell-print run as a user runs it: a real process, its exit status and what it printed.
#pragma once
#include <string>

struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error together
};

ToolRun RunTool(const std::string& args);
// Any program of the build the same way.
ToolRun RunProgram(const std::string& program, const std::string& args);
