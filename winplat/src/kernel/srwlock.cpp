// Slim reader/writer locks in the caller's pointer-sized SRWLOCK: one 32-bit word holding the writer
// bit, a "someone sleeps" bit and the reader count; sleepers wait on the word itself.
#include "base/api_edge.h"
#include "kernel/futex.h"
#include "kernel/srwlock.h"

namespace winplat::kernel {
namespace {

constexpr uint32_t kWriter = 1u << 31;
constexpr uint32_t kSleepers = 1u << 30;
constexpr uint32_t kReaders = kSleepers - 1;

uint32_t* word_of(PSRWLOCK lock) { return futex_word(&lock->Ptr); }

// Marks that a sleeper is coming and sleeps while the word still says so; returns at once when the
// word no longer holds any of the `blocking` bits (the lock came free in between).
void sleep_on(uint32_t* word, uint32_t blocking) {
  auto w = futex_atomic(word);
  uint32_t seen = w.load();
  if (!(seen & blocking)) return;
  if (!(seen & kSleepers) && !w.compare_exchange_strong(seen, seen | kSleepers)) return;
  futex_wait(word, seen | kSleepers, std::nullopt);
}

}  // namespace

bool try_exclusive(PSRWLOCK lock) {
  auto w = futex_atomic(word_of(lock));
  uint32_t s = w.load();
  while ((s & ~kSleepers) == 0)
    if (w.compare_exchange_weak(s, s | kWriter)) return true;
  return false;
}

bool try_shared(PSRWLOCK lock) {
  auto w = futex_atomic(word_of(lock));
  uint32_t s = w.load();
  while (!(s & kWriter))
    if (w.compare_exchange_weak(s, s + 1)) return true;
  return false;
}

void acquire_exclusive(PSRWLOCK lock) {
  while (!try_exclusive(lock)) sleep_on(word_of(lock), kWriter | kReaders);
}

void acquire_shared(PSRWLOCK lock) {
  while (!try_shared(lock)) sleep_on(word_of(lock), kWriter);
}

void release_exclusive(PSRWLOCK lock) {
  uint32_t old = futex_atomic(word_of(lock)).fetch_and(~(kWriter | kSleepers));
  if (old & kSleepers) futex_wake_all(word_of(lock));
}

void release_shared(PSRWLOCK lock) {
  auto w = futex_atomic(word_of(lock));
  uint32_t s = w.load();
  uint32_t next;
  do {
    next = s - 1;
    if ((next & kReaders) == 0) next &= ~kSleepers;
  } while (!w.compare_exchange_weak(s, next));
  if ((s & kSleepers) && !(next & kSleepers)) futex_wake_all(word_of(lock));
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI void WINAPI InitializeSRWLock(PSRWLOCK SRWLock) {
  winplat::edge::run("InitializeSRWLock", [&] { SRWLock->Ptr = nullptr; });
}
WINBASEAPI void WINAPI AcquireSRWLockExclusive(PSRWLOCK SRWLock) {
  winplat::edge::run("AcquireSRWLockExclusive", [&] { k::acquire_exclusive(SRWLock); });
}
WINBASEAPI void WINAPI AcquireSRWLockShared(PSRWLOCK SRWLock) {
  winplat::edge::run("AcquireSRWLockShared", [&] { k::acquire_shared(SRWLock); });
}
WINBASEAPI void WINAPI ReleaseSRWLockExclusive(PSRWLOCK SRWLock) {
  winplat::edge::run("ReleaseSRWLockExclusive", [&] { k::release_exclusive(SRWLock); });
}
WINBASEAPI void WINAPI ReleaseSRWLockShared(PSRWLOCK SRWLock) {
  winplat::edge::run("ReleaseSRWLockShared", [&] { k::release_shared(SRWLock); });
}
WINBASEAPI BOOLEAN WINAPI TryAcquireSRWLockExclusive(PSRWLOCK SRWLock) {
  return winplat::edge::always("TryAcquireSRWLockExclusive", {},
                               [&]() -> BOOLEAN { return k::try_exclusive(SRWLock); });
}
WINBASEAPI BOOLEAN WINAPI TryAcquireSRWLockShared(PSRWLOCK SRWLock) {
  return winplat::edge::always("TryAcquireSRWLockShared", {}, [&]() -> BOOLEAN { return k::try_shared(SRWLock); });
}
