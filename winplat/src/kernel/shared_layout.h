// The records the machine's processes share in <root>/run/kernel.<layout>.shm: named events, mutexes and
// semaphores, and the process table. One file mapped by every process of the machine, guarded by one
// robust process-shared mutex; `changes` is a futex word bumped after every change so that waiters in
// other processes look again at once.
#pragma once
#include <pthread.h>
#include <windows.h>

#include <cstdint>

namespace winplat::kernel::shared {

constexpr uint32_t kMagic = 0x4B524F32;  // changes whenever the layout does
constexpr uint32_t kObjectSlots = 512;
constexpr uint32_t kProcessSlots = 512;
constexpr uint32_t kMaxKey = MAX_PATH + 32;  // "Session\<n>\" and a name of MAX_PATH characters
constexpr uint32_t kMaxRefs = 32;            // processes holding one object at a time
constexpr uint32_t kMaxUser = 64;
constexpr uint32_t kMaxDescriptor = 1024;  // self-relative security descriptor of a named object

// A process, told apart from a later one with the same pid by its start time.
struct ProcessKey {
  int32_t pid = 0;
  uint32_t reserved = 0;
  uint64_t start = 0;
  bool operator==(const ProcessKey&) const = default;
};

// One process's handles to an object: every local object in that process counts once.
struct ObjectRef {
  ProcessKey process;
  uint32_t count;
  uint32_t reserved;
};

enum class Kind : uint32_t { kFree = 0, kEvent = 1, kMutex = 2, kSemaphore = 3 };

struct ObjectRecord {
  uint32_t generation;  // bumped each time the slot is given to a new object
  Kind kind;
  uint32_t key_length;
  uint32_t reserved;
  char16_t key[kMaxKey];
  // Events.
  uint32_t manual_reset;
  uint32_t signalled;
  // Semaphores.
  int32_t count;
  int32_t maximum;
  // Mutexes: owner_tid 0 when free.
  ProcessKey owner;
  uint32_t owner_tid;
  uint32_t recursion;
  uint32_t abandoned;  // the last owner ended holding it; told to the next owner
  uint32_t reserved2;
  ObjectRef refs[kMaxRefs];
  uint32_t descriptor_length;
  uint32_t reserved3;
  uint8_t descriptor[kMaxDescriptor];
};

struct ProcessRecord {
  uint32_t in_use;
  uint32_t has_exit_code;
  ProcessKey process;
  uint64_t order;  // registration order: the oldest ended record is reused first
  int32_t parent_pid;
  uint32_t session;
  uint32_t exit_code;
  uint32_t image_length;
  char user[kMaxUser];  // UTF-8, NUL-terminated
  char16_t image[MAX_PATH];
};

struct Region {
  uint32_t magic;
  uint32_t size;
  uint32_t changes;        // futex word
  uint32_t window_serial;  // of the machine's last window handle
  uint64_t next_order;
  pthread_mutex_t lock;
  ObjectRecord objects[kObjectSlots];
  ProcessRecord processes[kProcessSlots];
};

static_assert(sizeof(Region) < (1u << 24), "the region stays a small sparse file");

}  // namespace winplat::kernel::shared
