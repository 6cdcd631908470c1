// The process's kernel handle table. Every object that CloseHandle accepts derives from KernelObject;
// a handle holds a reference, so an object lives until its last handle (or in-flight user) lets go.
#pragma once
#include <windows.h>

#include <memory>

namespace winplat {

class WINPLAT_EXPORT KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;
  // A short type name for diagnostics ("File", "Event", ...).
  virtual const char* type_name() const = 0;
};

// The rights of a handle its creator got: every right.
inline constexpr ACCESS_MASK kFullAccess = 0xFFFFFFFF;

// Inserts obj and returns a new handle to it (never NULL or INVALID_HANDLE_VALUE) that keeps `access`.
WINPLAT_EXPORT HANDLE handle_insert(std::shared_ptr<KernelObject> obj, ACCESS_MASK access = kFullAccess);
// The object behind h, or nullptr for an unknown, closed or pseudo handle.
WINPLAT_EXPORT std::shared_ptr<KernelObject> handle_lookup(HANDLE h);
// The rights h was opened with (kFullAccess for a pseudo handle); 0 for no handle.
WINPLAT_EXPORT ACCESS_MASK handle_access(HANDLE h);
template <class T>
std::shared_ptr<T> handle_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(handle_lookup(h));
}
// Removes h from the table; false when h was not a handle of this process.
WINPLAT_EXPORT bool handle_remove(HANDLE h);
// Open handles of this process (tests look for leaks with it).
WINPLAT_EXPORT size_t handle_count();

// Pseudo handles, as GetCurrentProcess/GetCurrentThread return them.
inline HANDLE pseudo_current_process() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }
inline HANDLE pseudo_current_thread() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)); }

}  // namespace winplat
