// Process-wide state of the runtime library and the guard that keeps the system's last error.
#pragma once
#include <windows.h>

#include <atomic>

namespace ou {

struct LibraryState {
  std::atomic<DWORD> tlsIndex{TLS_OUT_OF_INDEXES};  // index of the error cells; none until started
  std::atomic<bool> initialised{false};
  HMODULE module = nullptr;  // kept by DllMain, for the module path
};

LibraryState& Library();

// The library reports through its own error cells only: whatever platform calls it makes on the
// way, the caller finds the system's last error as it left it.
class SystemErrorKeeper {
 public:
  SystemErrorKeeper() : saved_(GetLastError()) {}
  ~SystemErrorKeeper() { SetLastError(saved_); }
  SystemErrorKeeper(const SystemErrorKeeper&) = delete;
  SystemErrorKeeper& operator=(const SystemErrorKeeper&) = delete;

 private:
  DWORD saved_;
};

// Gives the error-cell index back at process detach; the next load starts afresh.
void ReleaseLibrary();

}  // namespace ou
