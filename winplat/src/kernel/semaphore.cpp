// Semaphores: a count between 0 and a maximum; each satisfied wait takes one.
#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/named_objects.h"
#include "kernel/waitable.h"

namespace winplat::kernel {
namespace {

class SemaphoreObject : public Waitable {
 public:
  SemaphoreObject(LONG initial, LONG maximum) : count_(initial), maximum_(maximum) {}
  const char* type_name() const override { return "Semaphore"; }
  bool is_signalled(DWORD) const override { return count_ > 0; }
  Acquire acquire(DWORD) override {
    --count_;
    return Acquire::kTaken;
  }
  void undo_acquire(DWORD) override { ++count_; }
  DWORD signal_as(DWORD, DispatcherLock& lock) override { return release(1, nullptr, lock); }

  DWORD release(LONG n, LONG* previous, DispatcherLock& lock) {
    if (n > maximum_ - count_) return ERROR_TOO_MANY_POSTS;
    if (previous) *previous = count_;
    count_ += n;
    satisfy_waiters(lock);
    return ERROR_SUCCESS;
  }

 private:
  LONG count_;  // guarded by the dispatcher lock
  const LONG maximum_;
};

}  // namespace
}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI HANDLE WINAPI CreateSemaphoreExW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                            LONG lMaximumCount, LPCWSTR lpName, DWORD dwFlags, DWORD dwDesiredAccess) {
  return winplat::edge::call("CreateSemaphoreExW", nullptr, [&]() -> HANDLE {
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount || dwFlags != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    k::shared::Initial initial{.kind = k::shared::Kind::kSemaphore,
                               .count = lInitialCount,
                               .maximum = lMaximumCount,
                               .access = dwDesiredAccess,
                               .descriptor = {}};
    return k::create_named(
        lpName, [&] { return std::make_shared<k::SemaphoreObject>(lInitialCount, lMaximumCount); }, initial,
        lpSemaphoreAttributes);
  });
}

WINBASEAPI HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                          LONG lMaximumCount, LPCWSTR lpName) {
  return winplat::edge::call("CreateSemaphoreW", nullptr, [&]() -> HANDLE {
  return CreateSemaphoreExW(lpSemaphoreAttributes, lInitialCount, lMaximumCount, lpName, 0, SEMAPHORE_ALL_ACCESS);
  });
}

WINBASEAPI HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                                          LONG lMaximumCount, LPCSTR lpName) {
  return winplat::edge::call("CreateSemaphoreA", nullptr, [&]() -> HANDLE {
    std::u16string name;
    if (!k::ansi_name(lpName, name)) return nullptr;
    return CreateSemaphoreW(lpSemaphoreAttributes, lInitialCount, lMaximumCount,
                            name.empty() ? nullptr : name.c_str());
  });
}

WINBASEAPI HANDLE WINAPI OpenSemaphoreW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName) {
  return winplat::edge::call("OpenSemaphoreW", nullptr,
                             [&] { return k::open_named(lpName, k::shared::Kind::kSemaphore, dwDesiredAccess); });
}

WINBASEAPI BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
  return winplat::edge::call("ReleaseSemaphore", FALSE, [&]() -> BOOL {
    auto semaphore = winplat::handle_as<k::SemaphoreObject>(hSemaphore);
    if (!semaphore) {
      auto error = k::shared::release_semaphore(hSemaphore, lReleaseCount, lpPreviousCount);
      return error ? (*error ? k::fail(*error) : TRUE) : k::fail(ERROR_INVALID_HANDLE);
    }
    if (!k::object_security::handle_allows(hSemaphore, SEMAPHORE_MODIFY_STATE)) return k::fail(ERROR_ACCESS_DENIED);
    if (lReleaseCount <= 0) return k::fail(ERROR_INVALID_PARAMETER);
    auto lock = k::lock_dispatcher();
    DWORD error = semaphore->release(lReleaseCount, lpPreviousCount, lock);
    return error ? k::fail(error) : TRUE;
  });
}
