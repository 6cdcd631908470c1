// The Create*/Open* pattern shared by events, mutexes and semaphores: an unnamed object of this process,
// or a named object of the machine (shared_objects.h): a new one, or the existing object of that name
// (ERROR_ALREADY_EXISTS; creation arguments ignored as on Windows); a name held by another type fails
// with ERROR_INVALID_HANDLE. A named object keeps the descriptor it was created with; a handle to it keeps
// the rights it was opened with.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "kernel/object_names.h"
#include "kernel/object_security.h"
#include "kernel/shared_objects.h"

namespace winplat::kernel {

// make() runs only for an unnamed object; a named one starts from `initial`.
template <class Make>
HANDLE create_named(LPCWSTR name, Make&& make, shared::Initial initial, const SECURITY_ATTRIBUTES* attributes) {
  std::u16string key;
  DWORD error = names::directory_key(name, key);
  if (!error && !key.empty()) error = object_security::object_descriptor(attributes, initial.descriptor);
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  if (!key.empty()) return shared::create(key, initial);
  HANDLE h = handle_insert(make());  // nobody else can open an unnamed object
  SetLastError(ERROR_SUCCESS);
  return h;
}

inline HANDLE open_named(LPCWSTR name, shared::Kind kind, ACCESS_MASK access) {
  std::u16string key;
  DWORD error = names::directory_key(name, key);
  if (error == ERROR_SUCCESS && key.empty()) error = ERROR_INVALID_PARAMETER;
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  return shared::open(key, kind, access);
}

// An ANSI object name in UTF-16 (the ANSI code page); false when it does not convert.
bool ansi_name(LPCSTR name, std::u16string& out);

}  // namespace winplat::kernel
