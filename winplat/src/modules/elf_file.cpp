#include "modules/elf_file.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace winplat::modules {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#else
#error "unsupported host processor"
#endif

constexpr uint64_t kMaxSection = 64u << 20;  // resource sections are small; refuse absurd sizes

class ElfReader {
 public:
  explicit ElfReader(const std::filesystem::path& file) : in_(file, std::ios::binary) {
    if (!in_) return;
    in_.seekg(0, std::ios::end);
    size_ = static_cast<uint64_t>(in_.tellg());
    in_.seekg(0);
    opened_ = true;
  }
  bool opened() const { return opened_; }

  bool read_at(uint64_t offset, void* out, uint64_t len) {
    if (offset > size_ || len > size_ - offset) return false;
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(len));
    return static_cast<uint64_t>(in_.gcount()) == len;
  }

  // The ELF header, when the file is a 64-bit little-endian ELF file.
  bool header(Elf64_Ehdr& h) {
    if (!read_at(0, &h, sizeof h)) return false;
    return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
           h.e_ident[EI_DATA] == ELFDATA2LSB;
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
  bool opened_ = false;
};

}  // namespace

ElfCheck check_loadable(const std::filesystem::path& file) {
  ElfReader r(file);
  if (!r.opened()) return ElfCheck::kUnreadable;
  Elf64_Ehdr h{};
  if (!r.header(h) || h.e_type != ET_DYN || h.e_machine != kHostMachine) return ElfCheck::kNotImage;
  return ElfCheck::kLoadable;
}

SectionRead read_section(const std::filesystem::path& file, std::string_view name, std::vector<uint8_t>& out) {
  ElfReader r(file);
  if (!r.opened()) return SectionRead::kUnreadable;
  Elf64_Ehdr h{};
  if (!r.header(h)) return SectionRead::kNotElf;
  if (h.e_shentsize != sizeof(Elf64_Shdr) || h.e_shnum == 0 || h.e_shstrndx >= h.e_shnum)
    return SectionRead::kNoSection;
  std::vector<Elf64_Shdr> sections(h.e_shnum);
  if (!r.read_at(h.e_shoff, sections.data(), sizeof(Elf64_Shdr) * sections.size())) return SectionRead::kNotElf;
  const Elf64_Shdr& strtab = sections[h.e_shstrndx];
  if (strtab.sh_size > kMaxSection) return SectionRead::kNotElf;
  std::vector<char> names(strtab.sh_size + 1, '\0');
  if (!r.read_at(strtab.sh_offset, names.data(), strtab.sh_size)) return SectionRead::kNotElf;
  for (const auto& s : sections) {
    if (s.sh_name >= strtab.sh_size || std::string_view(names.data() + s.sh_name) != name) continue;
    if (s.sh_type == SHT_NOBITS || s.sh_size > kMaxSection) return SectionRead::kNoSection;
    out.resize(s.sh_size);
    return r.read_at(s.sh_offset, out.data(), s.sh_size) ? SectionRead::kFound : SectionRead::kNotElf;
  }
  return SectionRead::kNoSection;
}

}  // namespace winplat::modules
