// Scoped owners of what the system libraries hand out. Each releases its handle or block with the
// library's own call when it goes out of scope, so no path out of a function leaks one. Close() releases
// early where the caller needs the release's own result (a failed close that fails the operation).
// Heap blocks come from the platform heaps, so a failing allocation is the platform's to report.
#pragma once
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstddef>
#include <utility>

template <class Traits>
class Scoped {
 public:
  using Handle = typename Traits::Handle;

  Scoped() = default;
  explicit Scoped(Handle handle) : handle_(handle) {}
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& other) noexcept : handle_(other.release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Scoped() { reset(); }

  Handle get() const { return handle_; }
  Handle operator->() const { return handle_; }  // blocks: their record's fields
  explicit operator bool() const { return Traits::Valid(handle_); }
  // For calls that hand out the handle through a pointer: releases what is held first.
  Handle* put() {
    reset();
    return &handle_;
  }
  // Gives up ownership without releasing.
  Handle release() { return std::exchange(handle_, Traits::kNone); }
  void reset(Handle handle = Traits::kNone) {
    Handle old = std::exchange(handle_, handle);
    if (Traits::Valid(old)) Traits::Release(old);
  }
  // Releases now; true when the release succeeded or nothing was held.
  bool Close() {
    Handle old = release();
    return !Traits::Valid(old) || Traits::Release(old);
  }

 private:
  Handle handle_ = Traits::kNone;
};

namespace scoped_traits {

struct Key {
  using Handle = HKEY;
  static constexpr HKEY kNone = nullptr;
  static bool Valid(HKEY key) { return key != nullptr; }
  static bool Release(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};

struct Printer {
  using Handle = HANDLE;
  static constexpr HANDLE kNone = nullptr;
  static bool Valid(HANDLE printer) { return printer != nullptr; }
  static bool Release(HANDLE printer) { return ClosePrinter(printer) != FALSE; }
};

// Kernel objects: files, pipes, events, mutexes, threads, processes, tokens. Both "no handle" values
// the kernel functions answer count as empty.
struct Kernel {
  using Handle = HANDLE;
  static constexpr HANDLE kNone = nullptr;
  static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static bool Release(HANDLE handle) { return CloseHandle(handle) != FALSE; }
};

struct Service {
  using Handle = SC_HANDLE;
  static constexpr SC_HANDLE kNone = nullptr;
  static bool Valid(SC_HANDLE service) { return service != nullptr; }
  static bool Release(SC_HANDLE service) { return CloseServiceHandle(service) != FALSE; }
};

struct Library {
  using Handle = HMODULE;
  static constexpr HMODULE kNone = nullptr;
  static bool Valid(HMODULE module) { return module != nullptr; }
  static bool Release(HMODULE module) { return FreeLibrary(module) != FALSE; }
};

// Engine surfaces (bitmaps and device surfaces) a graphics driver creates, and its locks on them.
struct Surface {
  using Handle = HSURF;
  static constexpr HSURF kNone = nullptr;
  static bool Valid(HSURF surface) { return surface != nullptr; }
  static bool Release(HSURF surface) { return EngDeleteSurface(surface) != FALSE; }
};

struct SurfaceLock {
  using Handle = SURFOBJ*;
  static constexpr SURFOBJ* kNone = nullptr;
  static bool Valid(SURFOBJ* so) { return so != nullptr; }
  static bool Release(SURFOBJ* so) {
    EngUnlockSurface(so);
    return true;
  }
};

// Blocks the system allocates for the caller to LocalFree (converted security descriptors, texts).
template <class T>
struct LocalBlock {
  using Handle = T*;
  static constexpr T* kNone = nullptr;
  static bool Valid(T* block) { return block != nullptr; }
  static bool Release(T* block) { return LocalFree(block) == nullptr; }
};

template <class T>
struct HeapBlock {
  using Handle = T*;
  static constexpr T* kNone = nullptr;
  static bool Valid(T* block) { return block != nullptr; }
  static bool Release(T* block) { return HeapFree(GetProcessHeap(), 0, block) != FALSE; }
};

template <class T>
struct GlobalBlock {
  using Handle = T*;
  static constexpr T* kNone = nullptr;
  static bool Valid(T* block) { return block != nullptr; }
  static bool Release(T* block) { return GlobalFree(block) == nullptr; }
};

}  // namespace scoped_traits

using ScopedKey = Scoped<scoped_traits::Key>;
using ScopedPrinter = Scoped<scoped_traits::Printer>;
using ScopedHandle = Scoped<scoped_traits::Kernel>;
using ScopedServiceHandle = Scoped<scoped_traits::Service>;
using ScopedLibrary = Scoped<scoped_traits::Library>;
using ScopedSurface = Scoped<scoped_traits::Surface>;
using ScopedSurfaceLock = Scoped<scoped_traits::SurfaceLock>;
template <class T = void>
using ScopedLocal = Scoped<scoped_traits::LocalBlock<T>>;
template <class T = void>
using HeapBlock = Scoped<scoped_traits::HeapBlock<T>>;
template <class T = void>
using GlobalBlock = Scoped<scoped_traits::GlobalBlock<T>>;

// Opens a registry key into `key`; on failure `key` stays empty and the registry's code is returned.
inline LSTATUS OpenKey(HKEY parent, LPCWSTR path, REGSAM access, ScopedKey& key) {
  HKEY opened = nullptr;
  LSTATUS rc = RegOpenKeyExW(parent, path, 0, access, &opened);
  key.reset(rc == ERROR_SUCCESS ? opened : nullptr);
  return rc;
}

// Opens a printer into `printer`; false (and `printer` empty) when the spooler refuses.
inline bool OpenPrinterHandle(LPCWSTR name, PRINTER_DEFAULTSW* defaults, ScopedPrinter& printer) {
  HANDLE opened = nullptr;
  bool ok = OpenPrinterW(const_cast<LPWSTR>(name), &opened, defaults) != FALSE;
  printer.reset(ok ? opened : nullptr);
  return ok;
}

// A block of the process heap (zero-filled unless flags say otherwise); empty when it cannot be had.
template <class T = void>
HeapBlock<T> AllocHeapBlock(SIZE_T bytes, DWORD flags = HEAP_ZERO_MEMORY) {
  return HeapBlock<T>(static_cast<T*>(HeapAlloc(GetProcessHeap(), flags, bytes)));
}

// A zero-filled fixed block of the global heap; empty when it cannot be had.
template <class T = void>
GlobalBlock<T> AllocGlobalBlock(SIZE_T bytes) {
  return GlobalBlock<T>(static_cast<T*>(GlobalAlloc(GPTR, bytes)));
}

// A handle whose release function is known only at run time (an interface bound from a library by
// name, such as the cluster API): it keeps the function beside the handle.
template <class H, class R>
class ScopedBound {
 public:
  using Release = R(WINAPI*)(H);

  explicit ScopedBound(Release release, H handle = nullptr) : release_(release), handle_(handle) {}
  ScopedBound(const ScopedBound&) = delete;
  ScopedBound& operator=(const ScopedBound&) = delete;
  ~ScopedBound() {
    if (handle_) release_(handle_);
  }

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  H* put() {
    if (handle_) release_(std::exchange(handle_, nullptr));
    return &handle_;
  }

 private:
  Release release_;
  H handle_;
};

// Holds a critical section for the scope it lives in.
class ScopedCriticalSection {
 public:
  explicit ScopedCriticalSection(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~ScopedCriticalSection() { LeaveCriticalSection(&lock_); }
  ScopedCriticalSection(const ScopedCriticalSection&) = delete;
  ScopedCriticalSection& operator=(const ScopedCriticalSection&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};
