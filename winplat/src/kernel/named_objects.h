// The Create*/Open* pattern shared by events, mutexes and semaphores: an unnamed object, a new named
// one, or the existing object of that name (ERROR_ALREADY_EXISTS; creation arguments ignored as on
// Windows); a name held by another type fails with ERROR_INVALID_HANDLE.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "kernel/object_names.h"

namespace winplat::kernel {

// make() runs only when a new object is created.
template <class T, class Make>
HANDLE create_named(LPCWSTR name, Make&& make) {
  std::u16string key;
  if (DWORD error = names::directory_key(name, key)) {
    SetLastError(error);
    return nullptr;
  }
  if (key.empty()) {
    HANDLE h = handle_insert(make());
    SetLastError(ERROR_SUCCESS);
    return h;
  }
  auto found = names::create_or_open(key, [&]() -> std::shared_ptr<KernelObject> { return make(); });
  if (!std::dynamic_pointer_cast<T>(found.object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HANDLE h = handle_insert(found.object);
  SetLastError(found.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

template <class T>
HANDLE open_named(LPCWSTR name) {
  std::u16string key;
  DWORD error = names::directory_key(name, key);
  if (error == ERROR_SUCCESS && key.empty()) error = ERROR_INVALID_PARAMETER;
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  auto object = names::open(key);
  if (!object) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!std::dynamic_pointer_cast<T>(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return handle_insert(object);
}

// An ANSI object name in UTF-16 (the ANSI code page); false when it does not convert.
bool ansi_name(LPCSTR name, std::u16string& out);

}  // namespace winplat::kernel
