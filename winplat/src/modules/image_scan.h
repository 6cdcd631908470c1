// The ELF images mapped into this process, as the dynamic linker lists them. An image's module handle
// is its base address (where its first segment, with the ELF header, is mapped), as a Windows HMODULE
// is the image base.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace winplat::modules {

struct MappedImage {
  uintptr_t base = 0;
  std::filesystem::path host;  // the file; for the program, /proc/self/exe resolved
  bool is_program = false;
};

// In the dynamic linker's order: the program, the libraries it was linked with, then later loads.
std::vector<MappedImage> mapped_images();
// The base of the image holding `address`, if any.
std::optional<uintptr_t> image_base_of(const void* address);
// `name` defined by the image at `base` itself (not by one of its dependencies), or nullptr.
void* own_symbol(void* dl_handle, uintptr_t base, const char* name);

}  // namespace winplat::modules
