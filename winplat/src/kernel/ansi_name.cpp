// Object names of the A functions, through the machine's ANSI code page.
#include "core/codepage_text.h"
#include "kernel/named_objects.h"

namespace winplat::kernel {

bool ansi_name(LPCSTR name, std::u16string& out) {
  out = codepage::to_wide(name);
  return true;
}

}  // namespace winplat::kernel
