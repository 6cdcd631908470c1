// Switches tests set on the module loader (<winplat/modules_control.h>), guarded by the loader lock.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace winplat::modules {

struct LoaderState {
  std::optional<std::u16string> program_path;                  // SetProgramPath
  std::set<std::u16string> hidden_modules;                     // upper-case module names
  std::set<std::pair<std::u16string, std::string>> hidden_exports;
  bool exiting = false;                                        // process detach has begun
};

LoaderState& state();

}  // namespace winplat::modules
