// Mutexes: recursive ownership by a thread, abandonment when the owner ends while holding one.
#include <algorithm>
#include <unordered_map>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/named_objects.h"
#include "kernel/thread_state.h"
#include "kernel/waitable.h"

namespace winplat::kernel {
namespace {

class MutexObject;
// The mutexes each thread owns, for abandonment at its end; guarded by the dispatcher lock.
std::unordered_map<DWORD, std::vector<std::weak_ptr<MutexObject>>>& owned() {
  static auto* map = new std::unordered_map<DWORD, std::vector<std::weak_ptr<MutexObject>>>;
  return *map;
}

class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
 public:
  const char* type_name() const override { return "Mutex"; }
  bool is_signalled(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }

  Acquire acquire(DWORD tid) override {
    if (owner_ == tid) {
      ++recursion_;
      return Acquire::kTaken;
    }
    owner_ = tid;
    recursion_ = 1;
    owned()[tid].push_back(weak_from_this());
    abandoned_before_ = abandoned_;
    abandoned_ = false;
    return abandoned_before_ ? Acquire::kAbandoned : Acquire::kTaken;
  }

  void undo_acquire(DWORD tid) override {
    if (--recursion_ > 0) return;
    disown(tid);
    abandoned_ = abandoned_before_;
  }

  DWORD signal_as(DWORD tid, DispatcherLock& lock) override { return release(tid, lock); }

  DWORD release(DWORD tid, DispatcherLock& lock) {
    if (owner_ != tid || recursion_ == 0) return ERROR_NOT_OWNER;
    if (--recursion_ > 0) return ERROR_SUCCESS;
    disown(tid);
    satisfy_waiters(lock);
    return ERROR_SUCCESS;
  }

  // The owner ended: the next thread to get the mutex is told it was abandoned.
  void abandon(DispatcherLock& lock) {
    owner_ = 0;
    recursion_ = 0;
    abandoned_ = true;
    satisfy_waiters(lock);
  }

  DWORD owner() const { return owner_; }

 private:
  void disown(DWORD tid) {
    owner_ = 0;
    auto it = owned().find(tid);
    if (it == owned().end()) return;
    auto& list = it->second;
    auto self = weak_from_this();
    auto same = [&](const std::weak_ptr<MutexObject>& w) { return !w.owner_before(self) && !self.owner_before(w); };
    list.erase(std::remove_if(list.begin(), list.end(), same), list.end());
    if (list.empty()) owned().erase(it);
  }

  // Guarded by the dispatcher lock.
  DWORD owner_ = 0;
  DWORD recursion_ = 0;
  bool abandoned_ = false;
  bool abandoned_before_ = false;  // for undo_acquire
};

std::shared_ptr<MutexObject> make_mutex(bool initial_owner) {
  auto mutex = std::make_shared<MutexObject>();
  if (initial_owner) {
    DWORD tid = current_thread_id();
    auto lock = lock_dispatcher();
    mutex->acquire(tid);
  }
  return mutex;
}

}  // namespace

void abandon_mutexes_of(DWORD tid) {
  shared::abandon_mutexes_of(tid);
  std::vector<std::shared_ptr<MutexObject>> held;  // released after the lock
  auto lock = lock_dispatcher();
  auto it = owned().find(tid);
  if (it == owned().end()) return;
  auto list = std::move(it->second);
  owned().erase(it);
  for (const auto& weak : list) {
    auto mutex = weak.lock();
    if (!mutex || mutex->owner() != tid) continue;
    held.push_back(mutex);
    mutex->abandon(lock);
  }
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI HANDLE WINAPI CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags,
                                        DWORD dwDesiredAccess) {
  return winplat::edge::call("CreateMutexExW", nullptr, [&]() -> HANDLE {
    if (dwFlags & ~static_cast<DWORD>(CREATE_MUTEX_INITIAL_OWNER)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    bool owner = dwFlags & CREATE_MUTEX_INITIAL_OWNER;
    k::shared::Initial initial{
        .kind = k::shared::Kind::kMutex, .owned = owner, .access = dwDesiredAccess, .descriptor = {}};
    return k::create_named(
        lpName, [&] { return k::make_mutex(owner); }, initial, lpMutexAttributes);
  });
}

WINBASEAPI HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName) {
  return winplat::edge::call("CreateMutexW", nullptr, [&]() -> HANDLE {
  return CreateMutexExW(lpMutexAttributes, lpName, bInitialOwner ? CREATE_MUTEX_INITIAL_OWNER : 0, MUTEX_ALL_ACCESS);
  });
}

WINBASEAPI HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
  return winplat::edge::call("CreateMutexA", nullptr, [&]() -> HANDLE {
    std::u16string name;
    if (!k::ansi_name(lpName, name)) return nullptr;
    return CreateMutexW(lpMutexAttributes, bInitialOwner, name.empty() ? nullptr : name.c_str());
  });
}

WINBASEAPI HANDLE WINAPI OpenMutexW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  return winplat::edge::call("OpenMutexW", nullptr,
                             [&] { return k::open_named(lpName, k::shared::Kind::kMutex, dwDesiredAccess); });
}

WINBASEAPI BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
  return winplat::edge::call("ReleaseMutex", FALSE, [&]() -> BOOL {
    auto mutex = winplat::handle_as<k::MutexObject>(hMutex);
    if (!mutex) {
      auto error = k::shared::release_mutex(hMutex);
      return error ? (*error ? k::fail(*error) : TRUE) : k::fail(ERROR_INVALID_HANDLE);
    }
    DWORD tid = k::current_thread_id();
    auto lock = k::lock_dispatcher();
    DWORD error = mutex->release(tid, lock);
    return error ? k::fail(error) : TRUE;
  });
}
