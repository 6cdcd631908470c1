// A fresh simulated machine for a fuzz target's process, removed when the process ends.
#pragma once
#include <winplat/control.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzmachine {

inline void Use(const char* name) {
  std::string root = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(root.data())) std::abort();
  static std::string machine = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(machine, ec);
  });
  winplat::UseMachine(root);
}

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace fuzzmachine
