// Waiting on a 32-bit word inside a caller's pointer-sized lock (SRWLOCK, CONDITION_VARIABLE,
// INIT_ONCE): those have no destroy function, so they cannot own memory; the host futex needs none.
#pragma once
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <optional>

namespace winplat::kernel {

static_assert(std::endian::native == std::endian::little, "the word is the low half of the pointer");

inline uint32_t* futex_word(void* pointer_sized) { return static_cast<uint32_t*>(pointer_sized); }
inline std::atomic_ref<uint32_t> futex_atomic(uint32_t* word) { return std::atomic_ref<uint32_t>(*word); }

// Sleeps while *word == expected, woken by futex_wake or the time-out (nullopt: none); false only on
// time-out. Spurious returns are possible, as callers of these locks expect.
inline bool futex_wait(uint32_t* word, uint32_t expected, std::optional<std::chrono::nanoseconds> timeout) {
  timespec ts{};
  if (timeout) {
    auto ns = timeout->count() < 0 ? 0 : timeout->count();
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  long rc = syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, timeout ? &ts : nullptr, nullptr, 0);
  return !(rc == -1 && errno == ETIMEDOUT);
}

inline void futex_wake(uint32_t* word, int count) {
  syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
inline void futex_wake_all(uint32_t* word) { futex_wake(word, INT_MAX); }

}  // namespace winplat::kernel
