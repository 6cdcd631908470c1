// Thread hooks: WH_CALLWNDPROC procedures see each message sent to a window before its procedure does,
// WH_MSGFILTER procedures each message a dialog's or message box's modal loop takes (CallMsgFilterW);
// the most recently set first, each passing it on with CallNextHookEx.
#include <algorithm>
#include <optional>

#include "base/api_edge.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// A tid of 0 stands for every thread.
bool applies(const Hook& h, int kind, DWORD tid) { return h.kind == kind && (h.tid == 0 || h.tid == tid); }

// The first hook of the kind for this thread after `after` (NULL: from the start).
std::optional<Hook> next_hook(int kind, HHOOK after) {
  // The hook is returned as a copy, so the caller runs its procedure after the lock is released,
  // and that procedure may set or remove hooks.
  auto lock = kernel::lock_dispatcher();
  const auto& hooks = state(lock).hooks;
  DWORD tid = kernel::current_thread_id();
  auto it = hooks.begin();
  if (after) {
    it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == after; });
    // If `after` has been removed in the meantime its place is lost, and the chain ends here.
    if (it == hooks.end()) return std::nullopt;
    ++it;
  }
  for (; it != hooks.end(); ++it)
    if (applies(*it, kind, tid)) return *it;
  return std::nullopt;
}

constexpr int kKinds[] = {WH_CALLWNDPROC, WH_MSGFILTER};

}  // namespace

// Calls just the newest matching hook; older ones see the message if it calls CallNextHookEx. The
// hook's result is ignored and cwp holds copies, so a hook can neither stop the message nor change
// the parameters passed on below.
LRESULT deliver_sent(HWND h, UINT msg, WPARAM wparam, LPARAM lparam, bool own) {
  if (auto hook = next_hook(WH_CALLWNDPROC, nullptr)) {
    CWPSTRUCT cwp{lparam, wparam, msg, h};
    hook->proc(HC_ACTION, own ? 1 : 0, reinterpret_cast<LPARAM>(&cwp));
  }
  return call_procedure(h, msg, wparam, lparam);
}

}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  return winplat::edge::call("SetWindowsHookExW", nullptr, [&]() -> HHOOK {
    if (std::find(std::begin(u::kKinds), std::end(u::kKinds), idHook) == std::end(u::kKinds)) {
      SetLastError(ERROR_INVALID_HOOK_FILTER);
      return nullptr;
    }
    if (!lpfn) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Asks for the calling thread's queue before taking the lock, so that find_queue below can
    // recognise a thread that find_thread does not know.
    if (dwThreadId == k::current_thread_id()) u::current_queue();
    bool known = !dwThreadId || k::find_thread(dwThreadId);
    auto lock = k::lock_dispatcher();
    if (!known && !u::find_queue(dwThreadId, lock)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto& s = u::state(lock);
    // Handles come from a counter and are not pointers; they are only compared with the entries in
    // the list.
    u::Hook hook{reinterpret_cast<HHOOK>(0x10000 + s.next_hook++), idHook, lpfn, dwThreadId};
    // Inserting at the front keeps the newest first, the order next_hook relies on when it walks
    // forward.
    s.hooks.insert(s.hooks.begin(), hook);
    return hook.handle;
  });
}

WINBASEAPI LRESULT WINAPI CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("CallNextHookEx", 0, [&]() -> LRESULT {
    // The kind is looked up from the handle, and the block releases the lock before next_hook
    // takes it again. With A, B and C set in that order for one kind and thread, C passes on to B,
    // B to A, and A gets 0.
    int kind = 0;
    {
      auto lock = k::lock_dispatcher();
      const auto& hooks = u::state(lock).hooks;
      auto it = std::find_if(hooks.begin(), hooks.end(), [&](const u::Hook& h) { return h.handle == hhk; });
      if (it == hooks.end()) return 0;
      kind = it->kind;
    }
    auto next = u::next_hook(kind, hhk);
    return next ? next->proc(nCode, wParam, lParam) : 0;
  });
}

// TRUE means the first hook returned non-zero, which tells the modal loop that the message has
// been dealt with. With no hook the answer is FALSE.
WINBASEAPI BOOL WINAPI CallMsgFilterW(LPMSG lpMsg, int nCode) {
  return winplat::edge::call("CallMsgFilterW", FALSE, [&]() -> BOOL {
    if (!lpMsg) return FALSE;
    auto hook = u::next_hook(WH_MSGFILTER, nullptr);
    return hook && hook->proc(nCode, 0, reinterpret_cast<LPARAM>(lpMsg)) != 0;
  });
}

WINBASEAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hhk) {
  return winplat::edge::call("UnhookWindowsHookEx", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    auto removed = std::erase_if(u::state(lock).hooks, [&](const u::Hook& h) { return h.handle == hhk; });
    return removed ? TRUE : u::fail(ERROR_INVALID_HOOK_HANDLE);
  });
}
