#include "spool/driver_files.h"

#include <winspool.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "base/paths.h"

namespace fs = std::filesystem;

namespace winplat::spool {
namespace {

constexpr DWORD kCopyFlags = APD_COPY_ALL_FILES | APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY;

std::optional<fs::path> existing(std::u16string_view windows_path) {
  auto host = paths::to_host(windows_path);
  std::error_code ec;
  if (host && fs::is_regular_file(*host, ec)) return host;
  return std::nullopt;
}

std::optional<fs::path> locate(const Environment& env, std::u16string_view given, bool from_given_path) {
  std::u16string name = file_name_of(given);
  std::vector<std::u16string> candidates;
  if (from_given_path && name.size() != given.size()) candidates.emplace_back(given);
  candidates.push_back(driver_directory(env) + u"\\" + name);
  candidates.push_back(driver_files_directory(env) + u"\\" + name);
  for (const auto& c : candidates)
    if (auto found = existing(c)) return found;
  return std::nullopt;
}

bool newer(const fs::path& source, const fs::path& target) {
  std::error_code a, b;
  auto s = fs::last_write_time(source, a);
  auto t = fs::last_write_time(target, b);
  return a || b || s > t;
}

}  // namespace

std::u16string file_name_of(std::u16string_view path) {
  auto slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

DWORD install_driver_file(const Environment& env, std::u16string_view given, DWORD copy_flags) {
  auto source = locate(env, given, copy_flags & kCopyFlags);
  if (!source) return ERROR_FILE_NOT_FOUND;
  auto target = paths::to_host(driver_files_directory(env) + u"\\" + file_name_of(given));
  if (!target) return ERROR_PATH_NOT_FOUND;
  std::error_code ec;
  fs::create_directories(target->parent_path(), ec);
  if (fs::exists(*target, ec) && fs::equivalent(*source, *target, ec)) return ERROR_SUCCESS;
  bool only_newer = (copy_flags & APD_COPY_NEW_FILES) && !(copy_flags & APD_COPY_ALL_FILES);
  if (only_newer && fs::exists(*target, ec) && !newer(*source, *target)) return ERROR_SUCCESS;
  fs::copy_file(*source, *target, fs::copy_options::overwrite_existing, ec);
  return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

void delete_driver_file(const Environment& env, std::u16string_view name) {
  if (auto target = paths::to_host(driver_files_directory(env) + u"\\" + std::u16string(name))) {
    std::error_code ec;
    fs::remove(*target, ec);
  }
}

}  // namespace winplat::spool
