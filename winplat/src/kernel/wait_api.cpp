// The wait functions: argument rules, handle resolution, then the dispatcher.
#include <algorithm>
#include <vector>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"
#include "kernel/waitable.h"

namespace winplat::kernel {
namespace {

// The current process never ends while one of its threads waits for it.
class CurrentProcess : public Waitable {
 public:
  const char* type_name() const override { return "Process"; }
  bool is_signalled(DWORD) const override { return false; }
};

bool has_duplicates(std::vector<const Waitable*> objects) {
  std::sort(objects.begin(), objects.end());
  return std::adjacent_find(objects.begin(), objects.end()) != objects.end();
}

DWORD finish(const WaitOutcome& outcome) {
  if (outcome.result == WAIT_FAILED) SetLastError(outcome.error);
  return outcome.result;
}

DWORD wait_handles(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms, BOOL alertable) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<WaitableRef> objects(count);
  for (DWORD i = 0; i < count; ++i) {
    objects[i] = resolve_waitable(handles[i]);
    if (!objects[i]) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (!(handle_access(handles[i]) & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
  }
  if (wait_all) {
    std::vector<const Waitable*> raw;
    for (const auto& o : objects) raw.push_back(o.get());
    if (has_duplicates(std::move(raw))) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
  }
  return finish(wait({objects, wait_all != FALSE, ms, alertable != FALSE, nullptr}));
}

}  // namespace

WaitableRef resolve_waitable(HANDLE h) {
  static auto* current_process = new std::shared_ptr<Waitable>(std::make_shared<CurrentProcess>());
  if (h == pseudo_current_process()) return *current_process;
  if (h == pseudo_current_thread()) return current_thread_object();
  return handle_as<Waitable>(h);
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                                 DWORD dwMilliseconds, BOOL bAlertable) {
  return winplat::edge::call("WaitForMultipleObjectsEx", WAIT_FAILED,
                           [&] { return k::wait_handles(nCount, lpHandles, bWaitAll, dwMilliseconds, bAlertable); });
}

WINBASEAPI DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds) {
  return winplat::edge::call("WaitForMultipleObjects", WAIT_FAILED, [&]() -> DWORD {
  return WaitForMultipleObjectsEx(nCount, lpHandles, bWaitAll, dwMilliseconds, FALSE);
  });
}

WINBASEAPI DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
  return winplat::edge::call("WaitForSingleObjectEx", WAIT_FAILED, [&]() -> DWORD {
  return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, bAlertable);
  });
}

WINBASEAPI DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return winplat::edge::call("WaitForSingleObject", WAIT_FAILED, [&]() -> DWORD {
  return WaitForMultipleObjectsEx(1, &hHandle, FALSE, dwMilliseconds, FALSE);
  });
}

WINBASEAPI DWORD WINAPI SignalObjectAndWait(HANDLE hObjectToSignal, HANDLE hObjectToWaitOn, DWORD dwMilliseconds,
                                            BOOL bAlertable) {
  return winplat::edge::call("SignalObjectAndWait", WAIT_FAILED, [&]() -> DWORD {
    auto signal = k::resolve_waitable(hObjectToSignal);
    auto target = k::resolve_waitable(hObjectToWaitOn);
    if (!signal || !target) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (!(winplat::handle_access(hObjectToWaitOn) & SYNCHRONIZE)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return WAIT_FAILED;
    }
    k::WaitableRef objects[] = {target};
    return k::finish(k::wait({objects, false, dwMilliseconds, bAlertable != FALSE, signal.get()}));
  });
}
