#include <windows.h>

#include "registry/value_text.h"

namespace winplat::registry {

std::u16string expand_environment(std::u16string_view text) {
  std::u16string src(text);
  DWORD need = ExpandEnvironmentStringsW(src.c_str(), nullptr, 0);
  if (need == 0) return src;
  std::u16string out(need, u'\0');
  DWORD got = ExpandEnvironmentStringsW(src.c_str(), out.data(), need);
  if (got == 0 || got > need) return src;
  out.resize(got - 1);
  return out;
}

}  // namespace winplat::registry
