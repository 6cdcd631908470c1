// Mapping the machine's kernel region and guarding it.
#include "kernel/shared_memory.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <winplat/control.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <system_error>

#include "base/file_lock.h"
#include "base/machine.h"
#include "kernel/process_table.h"

namespace fs = std::filesystem;

namespace winplat::kernel::shared {
namespace {

[[noreturn]] void throw_errno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A robust mutex: a process killed while holding it hands it to the next locker instead of leaving
// every other process of the machine stuck.
void initialise(Region& r) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&r.lock, &attr);
  pthread_mutexattr_destroy(&attr);
  r.size = sizeof(Region);
  r.next_order = 1;
  __atomic_store_n(&r.magic, kMagic, __ATOMIC_RELEASE);
}

long futex(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
  return ::syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

struct Cache {
  std::mutex lock;
  std::shared_ptr<RegionMap> map;
};

Cache& cache() {
  static auto* c = new Cache;  // used by exit handlers after static destruction
  return *c;
}

// Named objects and process records belong to the machine: another root starts with its own region,
// and this process leaves the old machine's process table.
void forget_machine() {
  std::shared_ptr<RegionMap> old;
  {
    std::lock_guard guard(cache().lock);
    old = std::move(cache().map);
  }
  if (!old) return;
  processes::unregister_self(*old);
  wake_watchers(old->region());
}
[[maybe_unused]] const bool g_switch_registered = (OnMachineSwitch(&forget_machine), true);

}  // namespace

RegionMap::RegionMap(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) throw_errno("open kernel region");
  // The first process initialises the region under the file lock; the others wait for it.
  FileLock lock(fd.get());
  if (!lock.locked()) throw std::system_error(lock.error(), std::generic_category(), "lock kernel region");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw_errno("stat kernel region");
  if (st.st_size == 0 && ::ftruncate(fd.get(), sizeof(Region)) != 0) throw_errno("size kernel region");
  if (st.st_size != 0 && st.st_size != static_cast<off_t>(sizeof(Region)))
    throw std::system_error(EPROTO, std::generic_category(), "kernel region of another layout");
  void* p = ::mmap(nullptr, sizeof(Region), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) throw_errno("map kernel region");
  region_ = static_cast<Region*>(p);
  uint32_t magic = __atomic_load_n(&region_->magic, __ATOMIC_ACQUIRE);
  if (magic == 0) {
    initialise(*region_);  // new, or its first process died before it was done
  } else if (magic != kMagic) {
    ::munmap(region_, sizeof(Region));
    throw std::system_error(EPROTO, std::generic_category(), "kernel region of another layout");
  }
}

RegionMap::~RegionMap() { ::munmap(region_, sizeof(Region)); }

namespace {

// Named by its layout, so a machine left behind by a build of another layout does not stop this one.
std::string region_file_name() {
  char name[32];
  std::snprintf(name, sizeof name, "kernel.%08x.shm", kMagic);
  return name;
}

}  // namespace

std::shared_ptr<RegionMap> region_map() {
  std::shared_ptr<RegionMap> created;
  {
    std::lock_guard guard(cache().lock);
    if (cache().map) return cache().map;
    cache().map = std::make_shared<RegionMap>(machine::run_dir() / region_file_name());
    created = cache().map;
  }
  processes::register_self(*created);
  return created;
}

std::shared_ptr<RegionMap> region_map_if_mapped() {
  std::lock_guard guard(cache().lock);
  return cache().map;
}

RegionLock::RegionLock(Region& region) : region_(region) {
  int rc = pthread_mutex_lock(&region_.lock);
  if (rc == EOWNERDEAD) rc = pthread_mutex_consistent(&region_.lock);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "lock kernel region");
}

RegionLock::~RegionLock() { pthread_mutex_unlock(&region_.lock); }

void publish_change(Region& region) {
  __atomic_add_fetch(&region.changes, 1, __ATOMIC_RELEASE);
  futex(&region.changes, FUTEX_WAKE, INT_MAX, nullptr);
}

void wake_watchers(Region& region) { futex(&region.changes, FUTEX_WAKE, INT_MAX, nullptr); }

void wait_for_change(Region& region, uint32_t seen, std::chrono::milliseconds timeout) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  ts.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1000000L;
  futex(&region.changes, FUTEX_WAIT, seen, &ts);
}

}  // namespace winplat::kernel::shared
