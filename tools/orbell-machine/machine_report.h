// What `orbell-machine show` prints about a machine.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace orbell_machine {

// The settings of machine.ini, one "[section] key=value" per line, comments left out.
void print_settings(std::ostream& out, const std::filesystem::path& root);
// Windows text (UTF-16) for the terminal (UTF-8).
std::string utf8(std::u16string_view s);
// The folders at the top of drive C:.
void print_top_folders(std::ostream& out);

}  // namespace orbell_machine
