// Windows' rule for strings returned into a caller's buffer of `size` characters: the length without
// the NUL when it fits, else the size needed with the NUL (and the buffer is left alone).
#pragma once
#include <windows.h>

#include <algorithm>
#include <string_view>

namespace winplat::files {

inline DWORD copy_out(std::u16string_view s, LPWSTR buffer, DWORD size) {
  if (!buffer || size <= s.size()) return static_cast<DWORD>(s.size() + 1);
  std::copy(s.begin(), s.end(), buffer);
  buffer[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

}  // namespace winplat::files
