// The OVERLAPPED record as Windows fills it: Internal holds the NT status (STATUS_PENDING while the
// operation runs), InternalHigh the bytes transferred, and the event in hEvent (its low bit only asks
// that no completion packet be queued) is reset when an operation starts and set when it completes.
// An operation that fails at once leaves the record as it was at the start and the event reset.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>

namespace winplat::pipes {

// The NT status Windows stores for a Win32 result, and back.
ULONG_PTR status_from_error(DWORD error);
DWORD error_from_status(ULONG_PTR status);
bool status_is_failure(ULONG_PTR status);

HANDLE event_of(const OVERLAPPED* ov);
ULONG_PTR load_status(const OVERLAPPED* ov);

// Start of an operation: Internal = STATUS_PENDING, the event reset.
void mark_started(OVERLAPPED* ov);
// End of an operation: status and bytes stored, the event set, waiters without an event woken.
void publish(OVERLAPPED* ov, DWORD error, DWORD bytes);
// Stores a result without touching the event (a pipe that was already connected).
void store_result(OVERLAPPED* ov, DWORD error, DWORD bytes);

// Every completion of the process wakes these waiters: sleeps until `done` holds (checked under the
// completion lock) or the host deadline passes; false on time-out.
bool wait_for_completion(const std::function<bool()>& done,
                         std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);
// Runs `mark` under the completion lock and wakes every waiter.
void signal_completion(const std::function<void()>& mark);

}  // namespace winplat::pipes
