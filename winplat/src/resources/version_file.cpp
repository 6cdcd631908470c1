#include "resources/version_file.h"

#include "base/paths.h"
#include "modules/elf_file.h"
#include "modules/library_search.h"
#include "resources/resource_blob.h"

namespace fs = std::filesystem;

namespace winplat::resources {
namespace {

constexpr uint32_t kRtVersion = 16, kVersionInfoId = 1;

DWORD host_file(std::u16string_view file, fs::path& out) {
  if (!modules::has_directory(file)) {
    std::lock_guard guard(modules::loader_lock());
    modules::Found found;
    if (modules::find_library(file, 0, false, found) != ERROR_SUCCESS || found.virt) return ERROR_FILE_NOT_FOUND;
    out = found.loaded ? found.loaded->host : found.host;
    return out.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
  }
  auto host = paths::to_host(file);
  if (!host) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  if (!fs::is_regular_file(*host, ec))
    return fs::is_directory(host->parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  out = *host;
  return ERROR_SUCCESS;
}

}  // namespace

DWORD read_version_resource(std::u16string_view file, std::vector<uint8_t>& out) {
  fs::path host;
  if (DWORD err = host_file(file, host); err != ERROR_SUCCESS) return err;
  std::vector<uint8_t> section;
  switch (modules::read_section(host, rsrc::kSectionName, section)) {
    case modules::SectionRead::kFound: break;
    case modules::SectionRead::kNoSection: return ERROR_RESOURCE_DATA_NOT_FOUND;
    case modules::SectionRead::kNotElf: return ERROR_BAD_FORMAT;
    case modules::SectionRead::kUnreadable: return ERROR_ACCESS_DENIED;
  }
  auto view = rsrc::BlobView::parse(section);
  if (!view) return ERROR_RESOURCE_DATA_NOT_FOUND;
  for (size_t i = 0; i < view->size(); ++i) {
    auto e = view->entry(i);
    if (e.type == kRtVersion && e.name == kVersionInfoId) {
      out.assign(e.data.begin(), e.data.end());
      return ERROR_SUCCESS;
    }
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

}  // namespace winplat::resources
