#include "spool/job_changes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <mutex>
#include <utility>

#include <winplat/control.h>

#include "base/machine.h"

namespace winplat::spool::jobs {
namespace {

constexpr size_t kSize = sizeof(uint64_t);

// Growing the file to its size never clears a count another process already keeps in it.
uint64_t* map_counter() {
  int fd = ::open((machine::spool_dir() / ".changes").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && (st.st_size >= off_t(kSize) || ::ftruncate(fd, kSize) == 0))
    at = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return at == MAP_FAILED ? nullptr : static_cast<uint64_t*>(at);
}

// One mapping of the counter per process: a store call maps nothing anew while the counter file stays
// the same file (a machine folder wiped and made again gets a new one).
class SharedCounter {
 public:
  static SharedCounter& get() {
    static auto* c = new SharedCounter;
    return *c;
  }
  template <class F>
  auto with(F&& use) {
    std::lock_guard guard(lock_);
    static std::once_flag hooked;
    std::call_once(hooked, [] { OnMachineSwitch([] { get().forget(); }); });
    struct stat st {};
    bool same = ::stat((machine::spool_dir() / ".changes").c_str(), &st) == 0 && watch_.watching() &&
                st.st_ino == ino_ && st.st_dev == dev_;
    if (!same) {
      watch_ = ChangeWatch::open();
      if (::stat((machine::spool_dir() / ".changes").c_str(), &st) == 0) ino_ = st.st_ino, dev_ = st.st_dev;
    }
    return use(watch_);
  }

 private:
  void forget() {
    std::lock_guard guard(lock_);
    watch_ = {};
  }
  std::mutex lock_;
  ChangeWatch watch_;
  ino_t ino_ = 0;
  dev_t dev_ = 0;
};

}  // namespace

void note_change() {
  SharedCounter::get().with([](ChangeWatch& w) { w.bump(); });
}

std::optional<uint64_t> current_count() {
  return SharedCounter::get().with([](ChangeWatch& w) -> std::optional<uint64_t> {
    if (!w.watching()) return std::nullopt;
    return w.count();
  });
}

ChangeWatch ChangeWatch::open() {
  ChangeWatch w;
  w.word_ = map_counter();
  return w;
}

ChangeWatch::~ChangeWatch() {
  if (word_) ::munmap(word_, kSize);
}

ChangeWatch::ChangeWatch(ChangeWatch&& other) noexcept : word_(std::exchange(other.word_, nullptr)) {}

ChangeWatch& ChangeWatch::operator=(ChangeWatch&& other) noexcept {
  if (this != &other) {
    if (word_) ::munmap(word_, kSize);
    word_ = std::exchange(other.word_, nullptr);
  }
  return *this;
}

uint64_t ChangeWatch::count() const { return std::atomic_ref<uint64_t>(*word_).load(std::memory_order_acquire); }

void ChangeWatch::bump() {
  if (word_) std::atomic_ref<uint64_t>(*word_).fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace winplat::spool::jobs
