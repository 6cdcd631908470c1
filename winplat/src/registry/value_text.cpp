#include "registry/value_text.h"

#include <cstring>

namespace winplat::registry {
namespace {

bool ends_with_nul(const std::vector<BYTE>& d, size_t from_end) {
  return d.size() >= 2 * from_end && d[d.size() - 2 * from_end] == 0 && d[d.size() - 2 * from_end + 1] == 0;
}

std::vector<BYTE> sz_bytes(std::u16string_view s) {
  std::vector<BYTE> out((s.size() + 1) * 2, 0);
  std::memcpy(out.data(), s.data(), s.size() * 2);
  return out;
}

}  // namespace

std::u16string value_string(const Value& v) {
  std::u16string s(v.data.size() / 2, u'\0');
  std::memcpy(s.data(), v.data.data(), s.size() * 2);
  size_t nul = s.find(u'\0');
  if (nul != std::u16string::npos) s.resize(nul);
  return s;
}

Value expanded(const Value& v) { return Value{v.name, REG_SZ, sz_bytes(expand_environment(value_string(v)))}; }

void terminate_strings(Value& v) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ && v.type != REG_MULTI_SZ) return;
  if (v.data.size() % 2) v.data.push_back(0);
  if (!ends_with_nul(v.data, 1)) v.data.insert(v.data.end(), {0, 0});
  if (v.type == REG_MULTI_SZ && v.data.size() > 2 && !ends_with_nul(v.data, 2)) v.data.insert(v.data.end(), {0, 0});
}

}  // namespace winplat::registry
