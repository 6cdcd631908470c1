// The utility API library (ZPSOUUTL64A) beside the driver's own files, in the "3" folder of the
// printer-driver directory. It is loaded for every single call and freed before that call returns, so
// nothing of it stays in the caller's process.
#pragma once
#include <windows.h>

inline constexpr char16_t kUtilityLibraryName[] = u"ZPSOUUTL64A.dll";

// The library by its full path; NULL when the driver directory cannot be read or the library is missing.
HMODULE LoadOptionUiUtility();
// Frees the library when the handle is not NULL.
void FreeOptionUiUtility(HMODULE module);

// The utility library for one scope.
class ScopedUtilityLibrary {
 public:
  ScopedUtilityLibrary() : module_(LoadOptionUiUtility()) {}
  ~ScopedUtilityLibrary() { FreeOptionUiUtility(module_); }
  ScopedUtilityLibrary(const ScopedUtilityLibrary&) = delete;
  ScopedUtilityLibrary& operator=(const ScopedUtilityLibrary&) = delete;

  explicit operator bool() const { return module_ != nullptr; }
  // The export by name, cast to its type; NULL when the library or the export is missing.
  template <class Fn>
  Fn Find(const char* name) const {
    return module_ ? reinterpret_cast<Fn>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};
