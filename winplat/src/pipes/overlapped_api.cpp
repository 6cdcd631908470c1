// GetOverlappedResult(Ex), CancelIo and CancelIoEx, for every handle that does I/O.
#include "base/api_edge.h"
#include "base/clock.h"
#include "pipes/api_edge.h"
#include "pipes/overlapped.h"

using namespace winplat::pipes;

namespace {

// Waits up to `ms` (machine clock) for the operation; the wait's own failure, if any.
DWORD wait_for(OVERLAPPED* ov, DWORD ms) {
  if (HANDLE event = event_of(ov)) {
    DWORD w = WaitForSingleObject(event, ms);
    if (w == WAIT_TIMEOUT) return WAIT_TIMEOUT;
    return w == WAIT_FAILED ? GetLastError() : ERROR_SUCCESS;
  }
  // Without an event Windows waits on the file itself: here, on the next completion in the process.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (ms != INFINITE) deadline = winplat::clock::deadline_after(ms);
  bool done = wait_for_completion([&] { return load_status(ov) != STATUS_PENDING; }, deadline);
  return done ? ERROR_SUCCESS : WAIT_TIMEOUT;
}

BOOL overlapped_result(OVERLAPPED* ov, LPDWORD bytes, DWORD ms) {
  if (!ov || !bytes) return fail(FALSE, ERROR_INVALID_PARAMETER);
  if (load_status(ov) == STATUS_PENDING) {
    if (ms == 0) return fail(FALSE, ERROR_IO_INCOMPLETE);
    if (DWORD err = wait_for(ov, ms)) return fail(FALSE, err);
    // The event was set by someone else, or reset and set again: the operation still runs.
    if (load_status(ov) == STATUS_PENDING) return fail(FALSE, ERROR_IO_INCOMPLETE);
  }
  *bytes = static_cast<DWORD>(ov->InternalHigh);
  ULONG_PTR status = load_status(ov);
  if (status_is_failure(status)) return fail(FALSE, error_from_status(status));
  return TRUE;
}

// For CancelIo(Ex): the number cancelled, or nullopt with the last error set.
std::optional<size_t> cancel(HANDLE file, const OVERLAPPED* which, bool calling_thread_only) {
  if (auto end = pipe_end_of(file)) return end->cancel(which, calling_thread_only);
  if (winplat::handle_as<winplat::files::IoObject>(file)) return size_t{0};  // files complete at once
  SetLastError(ERROR_INVALID_HANDLE);
  return std::nullopt;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetOverlappedResult(HANDLE, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred,
                                           BOOL bWait) {
  return winplat::edge::call("GetOverlappedResult", FALSE,
                 [&] { return overlapped_result(lpOverlapped, lpNumberOfBytesTransferred, bWait ? INFINITE : 0); });
}

WINBASEAPI BOOL WINAPI GetOverlappedResultEx(HANDLE, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred,
                                             DWORD dwMilliseconds, BOOL) {
  return winplat::edge::call("GetOverlappedResultEx", FALSE,
                 [&] { return overlapped_result(lpOverlapped, lpNumberOfBytesTransferred, dwMilliseconds); });
}

WINBASEAPI BOOL WINAPI CancelIo(HANDLE hFile) {
  return winplat::edge::call("CancelIo", FALSE, [&]() -> BOOL { return cancel(hFile, nullptr, true) ? TRUE : FALSE; });
}

WINBASEAPI BOOL WINAPI CancelIoEx(HANDLE hFile, LPOVERLAPPED lpOverlapped) {
  return winplat::edge::call("CancelIoEx", FALSE, [&]() -> BOOL {
    auto n = cancel(hFile, lpOverlapped, false);
    if (!n) return FALSE;
    if (*n == 0) return fail(FALSE, ERROR_NOT_FOUND);
    return TRUE;
  });
}
