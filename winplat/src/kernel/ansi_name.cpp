// Object names of the A functions, through the machine's ANSI code page.
#include "kernel/named_objects.h"

namespace winplat::kernel {

bool ansi_name(LPCSTR name, std::u16string& out) {
  out.clear();
  if (!name || !*name) return true;
  int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, out.data(), n) != n) return false;
  out.pop_back();  // the terminator
  return true;
}

}  // namespace winplat::kernel
