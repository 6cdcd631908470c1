#include "modules/image_scan.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace winplat::modules {
namespace {

uintptr_t base_of(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const auto& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    return info.dlpi_addr + (ph.p_vaddr & ~(page - 1));
  }
  return info.dlpi_addr;
}

std::filesystem::path program_file() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

}  // namespace

std::vector<MappedImage> mapped_images() {
  std::vector<MappedImage> out;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& list = *static_cast<std::vector<MappedImage>*>(data);
        const char* name = info->dlpi_name ? info->dlpi_name : "";
        if (list.empty()) {
          list.push_back({base_of(*info), program_file(), true});
        } else if (name[0] == '/') {  // the vDSO and other nameless mappings are no modules
          list.push_back({base_of(*info), std::filesystem::path(name), false});
        }
        return 0;
      },
      &out);
  return out;
}

std::optional<uintptr_t> image_base_of(const void* address) {
  Dl_info info{};
  if (!address || ::dladdr(address, &info) == 0 || !info.dli_fbase) return std::nullopt;
  return reinterpret_cast<uintptr_t>(info.dli_fbase);
}

void* own_symbol(void* dl_handle, uintptr_t base, const char* name) {
  if (!dl_handle) return nullptr;
  void* p = ::dlsym(dl_handle, name);
  auto owner = image_base_of(p);
  return owner && *owner == base ? p : nullptr;
}

}  // namespace winplat::modules
