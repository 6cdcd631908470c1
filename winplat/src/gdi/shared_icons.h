// Icons a module shares: the same resource loaded with LR_SHARED gives the same handle for the life
// of the process, and destroying it does nothing.
#pragma once
#include <windows.h>

namespace winplat::front {

// LoadIconW's icon, made once per module and resource name; nullptr (last error set) when it has none.
HICON LoadSharedIcon(HINSTANCE module, LPCWSTR name);

}  // namespace winplat::front
