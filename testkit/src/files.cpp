#include "testkit/files.h"

#include <winplat/control.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "testkit/strings.h"

namespace fs = std::filesystem;

namespace testkit {
namespace {

// ASCII case folding is enough for the names tests use; other letters must match exactly.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  std::string part;
  for (char c : path + "\\") {
    if (c == '\\' || c == '/') {
      if (!part.empty()) out.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  return out;
}

}  // namespace

std::optional<fs::path> host_file(std::u16string_view windows_path) {
  std::string p = u8(windows_path);
  if (p.size() < 2 || p[1] != ':' || std::toupper(static_cast<unsigned char>(p[0])) != 'C') return std::nullopt;
  fs::path host = winplat::MachineRoot() / "drive_c";
  for (const auto& part : components(p.substr(2))) {
    std::error_code ec;
    fs::path match = host / part;
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
      if (upper(it->path().filename().string()) == upper(part)) {
        match = it->path();
        break;
      }
    }
    host = match;
  }
  return host;
}

std::vector<std::string> list_folder(std::u16string_view windows_folder) {
  std::vector<std::string> names;
  auto dir = host_file(windows_folder);
  if (!dir) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<uint8_t>> read_file(std::u16string_view windows_path) {
  auto file = host_file(windows_path);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testkit
