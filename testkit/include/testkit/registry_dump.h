// The registry as text, for assertions and failure messages: a key tree with its typed values, read
// through the public registry API.
//
//   [Sub\Key]
//   @ = REG_SZ "default value"
//   "Count" = REG_DWORD 0x00000005
//   "Paths" = REG_MULTI_SZ ["a", "b"]
//   "Blob" = REG_BINARY 01 02 ff
//
// Keys are listed depth-first in RegEnumKeyExW order, values in RegEnumValueW order. A string stored
// without its terminator is marked "(no NUL)"; text is shown as UTF-8.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace testkit {

// The tree below root\subkey (the key itself is "[]"); a key that cannot be opened gives "<error N>".
std::string registry_dump(HKEY root, std::u16string_view subkey = u"");
// One value formatted as in the dump ("REG_DWORD 0x00000005"); "<missing>" when it does not exist.
std::string registry_value(HKEY root, std::u16string_view subkey, std::u16string_view name);

}  // namespace testkit
