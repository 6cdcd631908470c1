#include "optionui/runtime/runtime_state.h"

#include <winsock2.h>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

namespace ou {

LibraryState& Library() {
  static LibraryState state;
  return state;
}

void ReleaseLibrary() {
  LibraryState& lib = Library();
  DWORD index = lib.tlsIndex.exchange(TLS_OUT_OF_INDEXES);
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  lib.initialised = false;
}

}  // namespace ou

namespace {

// Runs under the start-up mutex, which every process loading the library shares.
void StartLocked(ou::LibraryState& lib) {
  if (lib.initialised) return;
  // Without an index the library still works; it just records no errors.
  if (lib.tlsIndex == TLS_OUT_OF_INDEXES) lib.tlsIndex = TlsAlloc();
  WSADATA data;
  WSAStartup(MAKEWORD(2, 0), &data);
  lib.initialised = true;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouInitLibrary(void) {
  ou::LibraryState& lib = ou::Library();
  if (lib.initialised) return TRUE;
  ScopedHandle mutex(CreateMutexW(nullptr, FALSE, u"QnouSetupDllInit"));
  if (!mutex) return FALSE;
  DWORD wait = WaitForSingleObject(mutex.get(), INFINITE);
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED_0) return FALSE;
  StartLocked(lib);
  ReleaseMutex(mutex.get());
  return TRUE;
}

DLLEXPORT DWORD WINAPI RtouGetCoreVersion(void) { return OU_CORE_VERSION; }
