#include "pipes/overlapped.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace winplat::pipes {
namespace {

struct StatusPair {
  DWORD error;
  DWORD status;
};

// The first entry for an error is the status stored for it; the others only read back.
constexpr StatusPair kStatuses[] = {
    {ERROR_SUCCESS, 0x00000000},
    {ERROR_MORE_DATA, 0x80000005},           // STATUS_BUFFER_OVERFLOW, a warning
    {ERROR_BROKEN_PIPE, 0xC000014B},         // STATUS_PIPE_BROKEN
    {ERROR_NO_DATA, 0xC00000B1},             // STATUS_PIPE_CLOSING
    {ERROR_NO_DATA, 0xC00000D9},             // STATUS_PIPE_EMPTY
    {ERROR_PIPE_NOT_CONNECTED, 0xC00000B0},  // STATUS_PIPE_DISCONNECTED
    {ERROR_PIPE_CONNECTED, 0xC00000B2},
    {ERROR_PIPE_LISTENING, 0xC00000B3},
    {ERROR_PIPE_BUSY, 0xC00000AE},
    {ERROR_OPERATION_ABORTED, 0xC0000120},  // STATUS_CANCELLED
    {ERROR_HANDLE_EOF, 0xC0000011},         // STATUS_END_OF_FILE
    {ERROR_GEN_FAILURE, 0xC0000001},        // STATUS_UNSUCCESSFUL
    {ERROR_ACCESS_DENIED, 0xC0000022},
    {ERROR_INVALID_PARAMETER, 0xC000000D},
    {ERROR_NOT_ENOUGH_MEMORY, 0xC0000017},  // STATUS_NO_MEMORY
};
constexpr DWORD kFromWin32 = 0xC0070000;  // statuses that carry a Win32 error (FACILITY_NTWIN32)

struct Completions {
  std::mutex lock;
  std::condition_variable changed;
};

Completions& completions() {
  static auto* c = new Completions;  // completions may run on the I/O thread while the process exits
  return *c;
}

std::atomic_ref<ULONG_PTR> internal_of(OVERLAPPED* ov) { return std::atomic_ref<ULONG_PTR>(ov->Internal); }

}  // namespace

ULONG_PTR status_from_error(DWORD error) {
  for (const auto& p : kStatuses)
    if (p.error == error) return p.status;
  return kFromWin32 | (error & 0xFFFF);
}

DWORD error_from_status(ULONG_PTR status) {
  auto s = static_cast<DWORD>(status);
  for (const auto& p : kStatuses)
    if (p.status == s) return p.error;
  if ((s & 0xFFFF0000u) == kFromWin32) return s & 0xFFFF;
  return ERROR_GEN_FAILURE;
}

bool status_is_failure(ULONG_PTR status) { return (static_cast<DWORD>(status) & 0x80000000u) != 0; }

HANDLE event_of(const OVERLAPPED* ov) {
  return reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(ov->hEvent) & ~uintptr_t{1});
}

ULONG_PTR load_status(const OVERLAPPED* ov) {
  return std::atomic_ref<ULONG_PTR>(const_cast<OVERLAPPED*>(ov)->Internal).load(std::memory_order_acquire);
}

void mark_started(OVERLAPPED* ov) {
  if (!ov) return;
  internal_of(ov).store(STATUS_PENDING, std::memory_order_release);
  if (HANDLE e = event_of(ov)) ResetEvent(e);
}

void store_result(OVERLAPPED* ov, DWORD error, DWORD bytes) {
  if (!ov) return;
  ov->InternalHigh = bytes;
  signal_completion([&] { internal_of(ov).store(status_from_error(error), std::memory_order_release); });
}

void publish(OVERLAPPED* ov, DWORD error, DWORD bytes) {
  if (!ov) return;
  HANDLE e = event_of(ov);  // read first: once the status shows, the caller may free the record
  store_result(ov, error, bytes);
  if (e) SetEvent(e);
}

bool wait_for_completion(const std::function<bool()>& done,
                         std::optional<std::chrono::steady_clock::time_point> deadline) {
  auto& c = completions();
  std::unique_lock lock(c.lock);
  if (!deadline) {
    c.changed.wait(lock, done);
    return true;
  }
  return c.changed.wait_until(lock, *deadline, done);
}

void signal_completion(const std::function<void()>& mark) {
  auto& c = completions();
  {
    std::lock_guard lock(c.lock);
    mark();
  }
  c.changed.notify_all();
}

}  // namespace winplat::pipes
