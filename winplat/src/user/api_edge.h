// The edge of every exported window-manager function: no C++ exception leaves it.
#pragma once
#include "kernel/api_guard.h"

namespace winplat::user {

using kernel::fail;

// The class or window name an API call names: a string, or an atom given as MAKEINTATOM.
inline bool is_atom(LPCWSTR name) { return reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF; }
inline ATOM atom_of(LPCWSTR name) { return static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)); }

}  // namespace winplat::user
