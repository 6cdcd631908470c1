// ConnectNamedPipe and DisconnectNamedPipe.
#include "base/api_edge.h"
#include "pipes/api_edge.h"

using namespace winplat::pipes;

WINBASEAPI BOOL WINAPI ConnectNamedPipe(HANDLE hNamedPipe, LPOVERLAPPED lpOverlapped) {
  return winplat::edge::call("ConnectNamedPipe", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    return result_of(end->connect(lpOverlapped));
  });
}

WINBASEAPI BOOL WINAPI DisconnectNamedPipe(HANDLE hNamedPipe) {
  return winplat::edge::call("DisconnectNamedPipe", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    return result_of(end->disconnect());
  });
}
