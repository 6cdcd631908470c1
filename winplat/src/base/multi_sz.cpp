#include "base/multi_sz.h"

namespace winplat {

std::vector<std::u16string> split_multi_sz(const WCHAR* list) {
  std::vector<std::u16string> out;
  for (const WCHAR* p = list; p && *p; p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

std::vector<std::u16string> split_multi_sz(std::u16string_view data, EmptyString empty) {
  if (empty == EmptyString::kIsItem && !data.empty() && data.back() == u'\0') data.remove_suffix(1);
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find(u'\0', start);
    if (end == std::u16string_view::npos) end = data.size();
    if (end == start && empty == EmptyString::kEndsList) break;
    out.emplace_back(data.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::u16string join_multi_sz(const std::vector<std::u16string>& items) {
  std::u16string out;
  for (const auto& item : items) {
    out += item;
    out.push_back(u'\0');
  }
  out.push_back(u'\0');
  return out;
}

}  // namespace winplat
