// Reading ELF files on disk without loading them: whether a file is a library this process can map,
// and the bytes of a named section (the resources of a module that is not loaded).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace winplat::modules {

enum class ElfCheck {
  kLoadable,    // a 64-bit little-endian shared object for this processor
  kNotImage,    // anything else: Windows' ERROR_BAD_EXE_FORMAT
  kUnreadable,  // the file cannot be opened or read
};
ElfCheck check_loadable(const std::filesystem::path& file);

enum class SectionRead { kFound, kNotElf, kNoSection, kUnreadable };
// Reads section `name` of `file` into `out`; every header field is checked against the file's size.
SectionRead read_section(const std::filesystem::path& file, std::string_view name, std::vector<uint8_t>& out);

}  // namespace winplat::modules
