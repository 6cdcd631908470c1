// Events: manual-reset (stays signalled until reset) and auto-reset (released to one waiter).
#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/named_objects.h"
#include "kernel/object_security.h"
#include "kernel/waitable.h"

namespace winplat::kernel {
namespace {

class EventObject : public Waitable {
 public:
  EventObject(bool manual_reset, bool signalled) : manual_reset_(manual_reset), signalled_(signalled) {}
  const char* type_name() const override { return "Event"; }
  bool is_signalled(DWORD) const override { return signalled_; }
  Acquire acquire(DWORD) override {
    if (!manual_reset_) signalled_ = false;
    return Acquire::kTaken;
  }
  void undo_acquire(DWORD) override {
    if (!manual_reset_) signalled_ = true;
  }
  DWORD signal_as(DWORD, DispatcherLock& lock) override {
    set(lock);
    return ERROR_SUCCESS;
  }

  void set(DispatcherLock& lock) {
    signalled_ = true;
    satisfy_waiters(lock);
  }
  void reset() { signalled_ = false; }
  // Releases the threads waiting now (one of them for auto-reset), then resets.
  void pulse(DispatcherLock& lock) {
    set(lock);
    signalled_ = false;
  }

 private:
  const bool manual_reset_;
  bool signalled_;  // guarded by the dispatcher lock
};

// A local event, or a named one of the machine.
template <class Action>
BOOL with_event(HANDLE h, shared::EventAction named, Action action) {
    auto event = handle_as<EventObject>(h);
    if (!event) {
      auto error = shared::event_action(h, named);
      return error ? (*error ? fail(*error) : TRUE) : fail(ERROR_INVALID_HANDLE);
    }
    if (!object_security::handle_allows(h, EVENT_MODIFY_STATE)) return fail(ERROR_ACCESS_DENIED);
    auto lock = lock_dispatcher();
    action(*event, lock);
    return TRUE;
}

constexpr DWORD kEventFlags = CREATE_EVENT_MANUAL_RESET | CREATE_EVENT_INITIAL_SET;

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI HANDLE WINAPI CreateEventExW(LPSECURITY_ATTRIBUTES lpEventAttributes, LPCWSTR lpName, DWORD dwFlags,
                                        DWORD dwDesiredAccess) {
  return winplat::edge::call("CreateEventExW", nullptr, [&]() -> HANDLE {
    if (dwFlags & ~k::kEventFlags) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    bool manual = dwFlags & CREATE_EVENT_MANUAL_RESET;
    bool set = dwFlags & CREATE_EVENT_INITIAL_SET;
    k::shared::Initial initial{.kind = k::shared::Kind::kEvent,
                               .manual_reset = manual,
                               .signalled = set,
                               .access = dwDesiredAccess,
                               .descriptor = {}};
    return k::create_named(
        lpName, [&] { return std::make_shared<k::EventObject>(manual, set); }, initial, lpEventAttributes);
  });
}

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName) {
  return winplat::edge::call("CreateEventW", nullptr, [&]() -> HANDLE {
  DWORD flags = (bManualReset ? CREATE_EVENT_MANUAL_RESET : 0) | (bInitialState ? CREATE_EVENT_INITIAL_SET : 0);
  return CreateEventExW(lpEventAttributes, lpName, flags, EVENT_ALL_ACCESS);
  });
}

WINBASEAPI HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCSTR lpName) {
  return winplat::edge::call("CreateEventA", nullptr, [&]() -> HANDLE {
    std::u16string name;
    if (!k::ansi_name(lpName, name)) return nullptr;
    return CreateEventW(lpEventAttributes, bManualReset, bInitialState, name.empty() ? nullptr : name.c_str());
  });
}

WINBASEAPI HANDLE WINAPI OpenEventW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  return winplat::edge::call("OpenEventW", nullptr,
                             [&] { return k::open_named(lpName, k::shared::Kind::kEvent, dwDesiredAccess); });
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE hEvent) {
  return winplat::edge::call("SetEvent", FALSE, [&]() -> BOOL {
  return k::with_event(hEvent, k::shared::EventAction::kSet,
                       [](k::EventObject& e, k::DispatcherLock& lock) { e.set(lock); });
  });
}

WINBASEAPI BOOL WINAPI ResetEvent(HANDLE hEvent) {
  return winplat::edge::call("ResetEvent", FALSE, [&]() -> BOOL {
  return k::with_event(hEvent, k::shared::EventAction::kReset,
                       [](k::EventObject& e, k::DispatcherLock&) { e.reset(); });
  });
}

WINBASEAPI BOOL WINAPI PulseEvent(HANDLE hEvent) {
  return winplat::edge::call("PulseEvent", FALSE, [&]() -> BOOL {
  return k::with_event(hEvent, k::shared::EventAction::kPulse,
                       [](k::EventObject& e, k::DispatcherLock& lock) { e.pulse(lock); });
  });
}
