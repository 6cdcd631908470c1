// What every process of the machine knows about one pipe name: its configuration (set by the first
// live instance) and a table of instance slots, in a file <root>/run/pipes/<stem>.pipe mapped into
// each process that uses the pipe. Changes are made under an exclusive flock on the file (and a
// process-wide mutex, since flock does not separate threads sharing one descriptor); each change
// bumps `seq`, a futex word that WaitNamedPipe sleeps on. Instance slots of processes that have ended
// are freed by whoever looks next. Each live slot has its listening socket <stem>.<slot>.s beside
// the file.
#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/file_lock.h"
#include "pipes/unix_socket.h"

namespace winplat::pipes {

inline constexpr uint32_t kSlots = 1024;  // what PIPE_UNLIMITED_INSTANCES can reach here
inline constexpr uint32_t kMaxDescriptor = 4096;

enum SlotState : uint32_t { kFree = 0, kListening = 1, kConnected = 2, kDisconnected = 3 };

struct Slot {
  uint32_t state;
  uint32_t server_pid;
  uint64_t server_start;  // with the pid: tells a live server from a reused pid
  uint32_t server_session;
  uint32_t client_pid;
  uint64_t conn_gen;  // bumped by each client that connects
  // How the server ended connection n: n * 2 + 1 after DisconnectNamedPipe, n * 2 when it closed.
  uint64_t ended;
};

struct PipeConfig {
  uint32_t open_mode;  // PIPE_ACCESS_* bits
  uint32_t pipe_type;  // PIPE_TYPE_MESSAGE or PIPE_TYPE_BYTE
  uint32_t max_instances;
  uint32_t out_size;
  uint32_t in_size;
  uint32_t default_timeout;
};

struct SharedHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t seq;
  uint32_t reserved;
  PipeConfig config;
  uint32_t name_length;
  char16_t name[256];  // the key, to tell hashed names apart
  uint32_t descriptor_length;
  uint8_t descriptor[kMaxDescriptor];  // self-relative security descriptor of the pipe
  Slot slots[kSlots];
};

class SharedPipe {
 public:
  // The pipe's shared file, created when `create` (else nullptr when it does not exist).
  static std::shared_ptr<SharedPipe> open(std::u16string_view key, bool create);
  ~SharedPipe();
  SharedPipe(const SharedPipe&) = delete;
  SharedPipe& operator=(const SharedPipe&) = delete;

  // Runs fn(header) under the machine-wide lock of this pipe.
  template <class Fn>
  auto locked(Fn&& fn) {
    Lock lock(*this);
    return fn(*header_);
  }

  const std::u16string& key() const { return key_; }
  std::filesystem::path socket_path(uint32_t slot) const;
  SharedHeader& header() { return *header_; }

  // Under the lock: whether the file belongs to this key (a hashed name may be shared by another),
  // the live slots after freeing those of ended processes, and publishing a change.
  bool names_this_key(const SharedHeader& h) const;
  uint32_t drop_dead_and_count(SharedHeader& h);
  void changed(SharedHeader& h);

  // Sleeps until seq moves away from `seen` or `most` passes (host time).
  void wait_change(uint32_t seen, std::chrono::nanoseconds most);

 private:
  class Lock {
   public:
    explicit Lock(SharedPipe& p);

   private:
    std::unique_lock<std::mutex> process_;
    FileLock file_;
  };

  SharedPipe(std::u16string key, std::filesystem::path file, UniqueFd fd, SharedHeader* header);

  std::u16string key_;
  std::filesystem::path file_;
  UniqueFd fd_;
  SharedHeader* header_;
};

// Lock-free reads and writes of fields that other processes read without the lock.
template <class T>
T load_shared(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}
template <class T>
void store_shared(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

}  // namespace winplat::pipes
