// A small table of text lines shared by the processes of one machine: each update holds an exclusive
// flock on the file for its whole read-modify-write, so concurrent processes never interleave.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace winplat::files {

// The table file <root>/run/<name> of the machine in use.
std::filesystem::path run_table_path(const char* name);

// Calls edit(lines) under the lock; when it returns true the lines are written back. False when the
// table cannot be opened (edit is then called with no lines and its changes are lost).
bool update_run_table(const std::filesystem::path& table, const std::function<bool(std::vector<std::string>&)>& edit);

}  // namespace winplat::files
