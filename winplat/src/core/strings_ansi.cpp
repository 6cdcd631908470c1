#include "core/strings_ansi.h"

#include <windows.h>

#include <climits>

namespace winplat::strings {
namespace {

int clamp_length(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::u16string ansi_to_wide(std::string_view s) {
  if (s.empty()) return {};
  int n = clamp_length(s.size());
  int need = MultiByteToWideChar(CP_ACP, 0, s.data(), n, nullptr, 0);
  std::u16string out(static_cast<size_t>(need > 0 ? need : 0), u'\0');
  if (need > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), n, out.data(), need);
  return out;
}

std::string wide_to_ansi(std::u16string_view s) {
  if (s.empty()) return {};
  int n = clamp_length(s.size());
  int need = WideCharToMultiByte(CP_ACP, 0, s.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(need > 0 ? need : 0), '\0');
  if (need > 0) WideCharToMultiByte(CP_ACP, 0, s.data(), n, out.data(), need, nullptr, nullptr);
  return out;
}

}  // namespace winplat::strings
