#include "pipes/shared_pipe.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <map>

#include "base/file_lock.h"
#include "base/machine.h"
#include "files/process_liveness.h"
#include "pipes/pipe_names.h"

namespace winplat::pipes {
namespace {

constexpr uint32_t kMagic = 0x45504950;  // "PIPE"
constexpr uint32_t kVersion = 1;

struct ProcessState {
  std::mutex lock;  // one for every pipe: held around each flock and the cache
  std::map<std::filesystem::path, std::weak_ptr<SharedPipe>> open;
};

ProcessState& process_state() {
  static auto* s = new ProcessState;  // used until the process ends, also from the I/O thread
  return *s;
}

std::filesystem::path pipes_dir() {
  std::filesystem::path dir = machine::run_dir() / "pipes";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

// Sizes the file and stamps it on first use; an old layout is started afresh.
bool prepare(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  SharedHeader probe{};
  bool fresh = static_cast<size_t>(st.st_size) != sizeof(SharedHeader) || ::pread(fd, &probe, 8, 0) != 8 ||
               probe.magic != kMagic || probe.version != kVersion;
  if (!fresh) return true;
  if (::ftruncate(fd, 0) != 0 || ::ftruncate(fd, sizeof(SharedHeader)) != 0) return false;
  uint32_t stamp[2] = {kMagic, kVersion};
  return ::pwrite(fd, stamp, sizeof stamp, 0) == sizeof stamp;
}

}  // namespace

SharedPipe::SharedPipe(std::u16string key, std::filesystem::path file, UniqueFd fd, SharedHeader* header)
    : key_(std::move(key)), file_(std::move(file)), fd_(std::move(fd)), header_(header) {}

SharedPipe::~SharedPipe() { ::munmap(header_, sizeof(SharedHeader)); }

std::shared_ptr<SharedPipe> SharedPipe::open(std::u16string_view key, bool create) {
  std::filesystem::path file = pipes_dir() / (file_stem(key) + ".pipe");
  auto& ps = process_state();
  std::lock_guard guard(ps.lock);
  std::erase_if(ps.open, [](const auto& entry) { return entry.second.expired(); });
  if (auto existing = ps.open[file].lock()) return existing;
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
  if (!fd) return nullptr;
  void* map = MAP_FAILED;
  {
    FileLock lock(fd.get());
    if (!lock.locked()) return nullptr;
    if (prepare(fd.get())) map = ::mmap(nullptr, sizeof(SharedHeader), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  }
  if (map == MAP_FAILED) return nullptr;
  std::shared_ptr<SharedPipe> pipe(
      new SharedPipe(std::u16string(key), file, std::move(fd), static_cast<SharedHeader*>(map)));
  ps.open[file] = pipe;
  return pipe;
}

SharedPipe::Lock::Lock(SharedPipe& p) : process_(process_state().lock), file_(p.fd_.get()) {}

std::filesystem::path SharedPipe::socket_path(uint32_t slot) const {
  std::filesystem::path p = file_;
  p.replace_extension("." + std::to_string(slot) + ".s");
  return p;
}

bool SharedPipe::names_this_key(const SharedHeader& h) const {
  return h.name_length == key_.size() && std::u16string_view(h.name, h.name_length) == key_;
}

uint32_t SharedPipe::drop_dead_and_count(SharedHeader& h) {
  uint32_t live = 0;
  for (uint32_t i = 0; i < kSlots; ++i) {
    Slot& s = h.slots[i];
    if (s.state == kFree) continue;
    if (files::process_alive({static_cast<int>(s.server_pid), s.server_start})) {
      ++live;
      continue;
    }
    store_shared(s.state, uint32_t{kFree});
    ::unlink(socket_path(i).c_str());
  }
  return live;
}

void SharedPipe::changed(SharedHeader& h) {
  std::atomic_ref<uint32_t>(h.seq).fetch_add(1, std::memory_order_acq_rel);
  syscall(SYS_futex, &h.seq, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void SharedPipe::wait_change(uint32_t seen, std::chrono::nanoseconds most) {
  auto ns = most.count() < 0 ? 0 : most.count();
  timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  syscall(SYS_futex, &header_->seq, FUTEX_WAIT, seen, &ts, nullptr, 0);
}

}  // namespace winplat::pipes
