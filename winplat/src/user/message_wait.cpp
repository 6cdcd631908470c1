// Waiting for input: the queue joins the kernel wait as one more object after the caller's handles.
#include <algorithm>
#include <vector>

#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {

kernel::WaitOutcome wait_for_input(const InputWait& how) {
  QueueRef q = current_queue_ref();
  std::vector<kernel::WaitableRef> objects(how.handles.begin(), how.handles.end());
  objects.push_back(q);
  const uint64_t start = now_ms();
  for (;;) {
    uint64_t elapsed = now_ms() - start;
    DWORD left = how.ms == INFINITE ? INFINITE : (elapsed >= how.ms ? 0 : static_cast<DWORD>(how.ms - elapsed));
    DWORD slice = std::min(left, how.timer_slice);
    if (how.mask & QS_TIMER) {
      auto lock = kernel::lock_dispatcher();
      // A timer already due keeps the queue signalled; only a later one needs a wake-up.
      if (DWORD next = q->until_next_timer(now_ms())) slice = std::min(slice, next);
    }
    kernel::WaitOutcome outcome;
    {
      ReadingQueue reading(*q, &how);
      outcome = kernel::wait({objects, how.wait_all, slice, how.alertable, nullptr});
    }
    // A time-out for a due timer only: the next wait finds the queue signalled.
    if (outcome.result != WAIT_TIMEOUT || slice == left || slice == how.timer_slice) return outcome;
  }
}

}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD nCount, const HANDLE* pHandles, DWORD dwMilliseconds,
                                                    DWORD dwWakeMask, DWORD dwFlags) {
  return winplat::edge::call("MsgWaitForMultipleObjectsEx", WAIT_FAILED, [&]() -> DWORD {
    if (nCount >= MAXIMUM_WAIT_OBJECTS || (nCount && !pHandles) ||
        (dwFlags & ~DWORD{MWMO_WAITALL | MWMO_ALERTABLE | MWMO_INPUTAVAILABLE})) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    std::vector<k::WaitableRef> objects(nCount);
    for (DWORD i = 0; i < nCount; ++i) {
      objects[i] = k::resolve_waitable(pHandles[i]);
      if (!objects[i]) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
      if (!(winplat::handle_access(pHandles[i]) & SYNCHRONIZE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return WAIT_FAILED;
      }
    }
    u::InputWait how{objects,    (dwFlags & MWMO_WAITALL) != 0,        dwMilliseconds,
                     dwWakeMask, (dwFlags & MWMO_INPUTAVAILABLE) != 0, (dwFlags & MWMO_ALERTABLE) != 0,
                     INFINITE};
    auto outcome = u::wait_for_input(how);
    if (outcome.result == WAIT_FAILED) SetLastError(outcome.error);
    return outcome.result;
  });
}

WINBASEAPI DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                                  DWORD dwMilliseconds, DWORD dwWakeMask) {
  return winplat::edge::call("MsgWaitForMultipleObjects", WAIT_FAILED, [&]() -> DWORD {
  return MsgWaitForMultipleObjectsEx(nCount, pHandles, dwMilliseconds, dwWakeMask, fWaitAll ? MWMO_WAITALL : 0);
  });
}

WINBASEAPI BOOL WINAPI WaitMessage(void) {
  return winplat::edge::call("WaitMessage", FALSE, [&]() -> BOOL {
    u::InputWait how;
    auto outcome = u::wait_for_input(how);
    if (outcome.result == WAIT_FAILED) return u::fail(outcome.error);
    return TRUE;
  });
}
