#include "spool/change_log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <winplat/control.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/file_lock.h"
#include "base/machine.h"

namespace winplat::spool::changes {
namespace {

constexpr size_t kNameChars = 224;  // printer names stop at 220 characters

struct Entry {
  uint64_t seq;  // index + 1 once written; 0 while being written
  uint32_t flags;
  uint32_t job;
  uint32_t fields;
  uint32_t reserved;
  char16_t printer[kNameChars];
  char16_t old_name[kNameChars];
};
static_assert(sizeof(Entry) == 920);

struct Log {
  uint64_t head;     // changes ever posted
  uint64_t renames;  // renames among them
  Entry entries[kRingEntries];
};

std::filesystem::path log_path() { return machine::spool_dir() / ".notify"; }

Log* map_log() {
  std::error_code ec;
  std::filesystem::create_directories(machine::spool_dir(), ec);
  int fd = ::open(log_path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && (st.st_size >= off_t(sizeof(Log)) || ::ftruncate(fd, sizeof(Log)) == 0))
    at = ::mmap(nullptr, sizeof(Log), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return at == MAP_FAILED ? nullptr : static_cast<Log*>(at);
}

// One mapping per process, mapped anew when the machine's log file is another file.
class Mapping {
 public:
  static Mapping& get() {
    static auto* m = new Mapping;
    return *m;
  }
  Log* log() {
    std::lock_guard guard(lock_);
    static std::once_flag hooked;
    std::call_once(hooked, [] { OnMachineSwitch([] { get().forget(); }); });
    struct stat st {};
    bool same = log_ && ::stat(log_path().c_str(), &st) == 0 && st.st_ino == ino_ && st.st_dev == dev_;
    if (!same) {
      unmap();
      log_ = map_log();
      if (log_ && ::stat(log_path().c_str(), &st) == 0) ino_ = st.st_ino, dev_ = st.st_dev;
    }
    return log_;
  }

 private:
  void forget() {
    std::lock_guard guard(lock_);
    unmap();
  }
  void unmap() {
    if (log_) ::munmap(log_, sizeof(Log));
    log_ = nullptr;
  }
  std::mutex lock_;
  Log* log_ = nullptr;
  ino_t ino_ = 0;
  dev_t dev_ = 0;
};

void copy_name(char16_t (&to)[kNameChars], std::u16string_view from) {
  size_t n = std::min(from.size(), kNameChars - 1);
  std::copy_n(from.data(), n, to);
  std::fill(to + n, to + kNameChars, u'\0');
}

std::u16string name_of(const char16_t (&from)[kNameChars]) {
  return std::u16string(from, std::find(from, from + kNameChars, u'\0'));
}

}  // namespace

void post(uint32_t flags, std::u16string_view printer, DWORD job, std::u16string_view old_name, uint32_t fields) {
  Log* log = Mapping::get().log();
  if (!log) return;
  FileLock writers(machine::spool_dir() / ".notify.lock", O_CREAT | O_RDWR);
  uint64_t index = std::atomic_ref<uint64_t>(log->head).load(std::memory_order_acquire);
  Entry& e = log->entries[index % kRingEntries];
  std::atomic_ref<uint64_t>(e.seq).store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  e.flags = flags;
  e.job = job;
  e.fields = fields;
  copy_name(e.printer, printer);
  copy_name(e.old_name, old_name);
  std::atomic_ref<uint64_t>(e.seq).store(index + 1, std::memory_order_release);
  std::atomic_ref<uint64_t>(log->head).store(index + 1, std::memory_order_release);
  if (!old_name.empty()) std::atomic_ref<uint64_t>(log->renames).fetch_add(1, std::memory_order_acq_rel);
}

uint64_t renames() {
  Log* log = Mapping::get().log();
  return log ? std::atomic_ref<uint64_t>(log->renames).load(std::memory_order_acquire) : 0;
}

std::optional<uint64_t> head() {
  Log* log = Mapping::get().log();
  if (!log) return std::nullopt;
  return std::atomic_ref<uint64_t>(log->head).load(std::memory_order_acquire);
}

ReadResult read_from(uint64_t cursor) {
  ReadResult out;
  out.next = cursor;
  Log* log = Mapping::get().log();
  if (!log) return out;
  uint64_t end = std::atomic_ref<uint64_t>(log->head).load(std::memory_order_acquire);
  if (end < cursor) cursor = end;  // the log was made anew
  if (end - cursor > kRingEntries) {
    out.lost = true;
    cursor = end - kRingEntries;
  }
  for (uint64_t i = cursor; i < end; ++i) {
    Entry& slot = log->entries[i % kRingEntries];
    uint64_t before = std::atomic_ref<uint64_t>(slot.seq).load(std::memory_order_acquire);
    auto copy = std::make_unique<Entry>();
    std::memcpy(copy.get(), &slot, sizeof(Entry));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A writer that came round the ring meanwhile has taken the slot: this change is gone.
    if (before != i + 1 || std::atomic_ref<uint64_t>(slot.seq).load(std::memory_order_relaxed) != i + 1) {
      out.lost = true;
      continue;
    }
    out.changes.push_back({copy->flags, copy->job, copy->fields, name_of(copy->printer), name_of(copy->old_name)});
  }
  out.next = end;
  return out;
}

}  // namespace winplat::spool::changes
