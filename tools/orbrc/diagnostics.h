// Errors of the resource compiler: "file:line: message", and the build step fails.
#pragma once
#include <stdexcept>
#include <string>

namespace orbrc {

struct Location {
  std::string file;
  int line = 0;
};

class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& at, const std::string& message)
      : std::runtime_error(at.file + ":" + std::to_string(at.line) + ": " + message) {}
  explicit CompileError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orbrc
