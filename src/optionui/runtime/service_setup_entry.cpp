// The exported set-up entries. Neither touches the library's last error.
#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/service_setup.h"

namespace {

// Both directions run between opening and closing the service manager; a failed close fails them.
bool WithManager(bool (*direction)(SC_HANDLE)) {
  ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) return false;
  bool result = direction(manager.get());
  return manager.Close() && result;
}

// The runtime's own calls inside may set its last error; the caller sees it unchanged.
class KeepLastError {
 public:
  KeepLastError() : saved_(RtouGetLastError()) {}
  ~KeepLastError() { CouSetLastError(saved_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD saved_;
};

}  // namespace

DLLEXPORT BOOL WINAPI CouSetupService(BOOL install) {
  try {
    KeepLastError keep;
    return WithManager(install ? ou::setup::Install : ou::setup::Remove) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

// Called from an INF (rundll32-style arguments, none of them read): reinstalls the service.
DLLEXPORT BOOL WINAPI InfSetupEntry(HWND, HINSTANCE, LPSTR, int) {
  try {
    if (!CouInitLibrary()) return FALSE;
    KeepLastError keep;
    WithManager(ou::setup::Remove);
    return WithManager(ou::setup::Install) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}
