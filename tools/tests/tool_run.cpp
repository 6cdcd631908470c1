#include "tool_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

ToolRun RunTool(const std::string& args) { return RunProgram(ORBELL_PRINT_PROGRAM, args); }

ToolRun RunProgram(const std::string& program, const std::string& args) {
  ToolRun r;
  std::string command = program + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 512> chunk{};
  while (fgets(chunk.data(), chunk.size(), pipe)) r.output += chunk.data();
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}
