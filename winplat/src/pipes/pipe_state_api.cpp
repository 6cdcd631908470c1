// The state of a pipe handle: read and wait mode, what the pipe was made with, and a look at what
// waits to be read.
#include "base/api_edge.h"
#include "base/utf16.h"
#include "pipes/api_edge.h"

using namespace winplat::pipes;

namespace {

// The client's account for a server end: only when the client let the server impersonate it.
DWORD client_user_name(PipeEnd& end, LPWSTR out, DWORD size) {
  if (!end.info().server) return ERROR_INVALID_PARAMETER;
  auto client = end.peer();
  if (!client) return ERROR_PIPE_NOT_CONNECTED;
  if (client->impersonation < SECURITY_IMPERSONATION) return ERROR_BAD_IMPERSONATION_LEVEL;
  std::u16string name = winplat::from_utf8(client->account);
  if (size <= name.size()) return ERROR_INSUFFICIENT_BUFFER;
  name.copy(out, name.size());
  out[name.size()] = 0;
  return ERROR_SUCCESS;
}

}  // namespace

WINBASEAPI BOOL WINAPI SetNamedPipeHandleState(HANDLE hNamedPipe, LPDWORD lpMode, LPDWORD lpMaxCollectionCount,
                                               LPDWORD lpCollectDataTimeout) {
  return winplat::edge::call("SetNamedPipeHandleState", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    // Collection applies to byte pipes to another computer only.
    if (lpMaxCollectionCount || lpCollectDataTimeout) return fail(FALSE, ERROR_INVALID_PARAMETER);
    return lpMode ? result_of(end->set_mode(*lpMode)) : TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetNamedPipeHandleStateW(HANDLE hNamedPipe, LPDWORD lpState, LPDWORD lpCurInstances,
                                                LPDWORD lpMaxCollectionCount, LPDWORD lpCollectDataTimeout,
                                                LPWSTR lpUserName, DWORD nMaxUserNameSize) {
  return winplat::edge::call("GetNamedPipeHandleStateW", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    if (lpMaxCollectionCount || lpCollectDataTimeout) return fail(FALSE, ERROR_INVALID_PARAMETER);
    if (lpUserName && (err = client_user_name(*end, lpUserName, nMaxUserNameSize))) return fail(FALSE, err);
    if (lpState) *lpState = end->info().mode;
    if (lpCurInstances) *lpCurInstances = end->instances();
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetNamedPipeInfo(HANDLE hNamedPipe, LPDWORD lpFlags, LPDWORD lpOutBufferSize,
                                        LPDWORD lpInBufferSize, LPDWORD lpMaxInstances) {
  return winplat::edge::call("GetNamedPipeInfo", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    auto info = end->info();
    if (lpFlags) *lpFlags = (info.server ? PIPE_SERVER_END : PIPE_CLIENT_END) | info.config.pipe_type;
    if (lpOutBufferSize) *lpOutBufferSize = info.config.out_size;
    if (lpInBufferSize) *lpInBufferSize = info.config.in_size;
    if (lpMaxInstances) *lpMaxInstances = info.config.max_instances;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI PeekNamedPipe(HANDLE hNamedPipe, LPVOID lpBuffer, DWORD nBufferSize, LPDWORD lpBytesRead,
                                     LPDWORD lpTotalBytesAvail, LPDWORD lpBytesLeftThisMessage) {
  return winplat::edge::call("PeekNamedPipe", FALSE, [&]() -> BOOL {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(hNamedPipe, err);
    if (!end) return fail(FALSE, err);
    PeekResult r;
    if ((err = end->peek(lpBuffer, nBufferSize, r))) return fail(FALSE, err);
    if (lpBytesRead) *lpBytesRead = r.copied;
    if (lpTotalBytesAvail) *lpTotalBytesAvail = r.available;
    if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = r.left_this_message;
    return TRUE;
  });
}
