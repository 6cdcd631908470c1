// Inspector of the machine's drive C:, independent of winplat's file functions: what a folder holds and
// what a file contains, by Windows path (names matched without case, as Windows matches them).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

// The host file behind a Windows path of the current machine ("C:\\Windows\\x.ini"), each existing
// component matched without case; nullopt for a path that is not on drive C:.
std::optional<std::filesystem::path> host_file(std::u16string_view windows_path);

// Names (UTF-8) in the folder, sorted, without "." and ".."; empty when the folder is missing.
std::vector<std::string> list_folder(std::u16string_view windows_folder);

// The bytes of the file; nullopt when it is missing or a folder.
std::optional<std::vector<uint8_t>> read_file(std::u16string_view windows_path);

}  // namespace testkit
