// WSAStartup and WSACleanup, counted per process, and the Windows Sockets last error (the thread's
// last error, as on Windows).
#include <winsock2.h>

#include <cstring>
#include <mutex>

#include "base/api_edge.h"
#include "winsock/socket_table.h"

namespace {

constexpr WORD kHighest = MAKEWORD(2, 2);

std::mutex g_lock;
int g_starts = 0;

// Versions compare major first; the low byte of a version word is the major number.
int version_order(WORD v) { return LOBYTE(v) * 256 + HIBYTE(v); }

void describe(LPWSADATA data, WORD version) {
  std::memset(data, 0, sizeof *data);
  data->wVersion = version;
  data->wHighVersion = kHighest;
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
}

}  // namespace

namespace winplat::ws {
bool started() {
  std::lock_guard g(g_lock);
  return g_starts > 0;
}
}  // namespace winplat::ws

WINBASEAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  return winplat::edge::status("WSAStartup", [&]() -> int {
  if (!lpWSAData) return WSAEFAULT;
  if (version_order(wVersionRequested) < version_order(MAKEWORD(1, 1))) {
    describe(lpWSAData, kHighest);
    return WSAVERNOTSUPPORTED;
  }
  bool newer = version_order(wVersionRequested) > version_order(kHighest);
  describe(lpWSAData, newer ? kHighest : wVersionRequested);
  std::lock_guard g(g_lock);
  ++g_starts;
  return 0;
  });
}

WINBASEAPI int WINAPI WSACleanup(void) {
  return winplat::edge::call("WSACleanup", SOCKET_ERROR, [&]() -> int {
  {
    std::lock_guard g(g_lock);
    if (g_starts == 0) {
      SetLastError(WSANOTINITIALISED);
      return SOCKET_ERROR;
    }
    if (--g_starts > 0) return 0;
  }
  // The last cleanup closes the sockets still open, as Windows does.
  winplat::ws::close_all_sockets();
  return 0;
  });
}

WINBASEAPI int WINAPI WSAGetLastError(void) { return static_cast<int>(GetLastError()); }
WINBASEAPI void WINAPI WSASetLastError(int iError) { SetLastError(static_cast<DWORD>(iError)); }
