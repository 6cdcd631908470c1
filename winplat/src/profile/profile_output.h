// How the profile functions fill the caller's buffer, with Windows' return values; the same rules in
// characters (W functions) and in bytes (A functions).
#pragma once
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace winplat::profile {

// One string: a string that does not fit is cut to nSize - 1 characters and terminated; returns the
// characters copied without the NUL.
template <class Ch>
DWORD copy_string(std::basic_string_view<Ch> s, Ch* out, DWORD size) {
  if (!out || size == 0) return 0;
  size_t n = s.size() < size ? s.size() : size - 1;
  std::memcpy(out, s.data(), n * sizeof(Ch));
  out[n] = Ch(0);
  return static_cast<DWORD>(n);
}

// NUL-terminated strings and one more NUL; a list that does not fit is cut, ends with two NULs, and the
// return is nSize - 2.
template <class Ch>
DWORD copy_list(const std::vector<std::basic_string<Ch>>& items, Ch* out, DWORD size) {
  if (!out || size == 0) return 0;
  std::basic_string<Ch> all;
  for (const auto& item : items) {
    all += item;
    all += Ch(0);
  }
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size() * sizeof(Ch));
    out[all.size()] = Ch(0);
    if (all.empty() && size > 1) out[1] = Ch(0);
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    out[0] = Ch(0);
    return 0;
  }
  std::memcpy(out, all.data(), (size - 2) * sizeof(Ch));
  out[size - 2] = Ch(0);
  out[size - 1] = Ch(0);
  return size - 2;
}

// What a read found: one string, or a list of names or entries.
struct ProfileAnswer {
  bool is_list = false;
  std::vector<std::u16string> items;  // exactly one item when !is_list
};

template <class Ch>
DWORD copy_answer(const ProfileAnswer& a, const std::vector<std::basic_string<Ch>>& items, Ch* out, DWORD size) {
  if (a.is_list) return copy_list(items, out, size);
  return copy_string(std::basic_string_view<Ch>(items.empty() ? std::basic_string<Ch>() : items[0]), out, size);
}

}  // namespace winplat::profile
