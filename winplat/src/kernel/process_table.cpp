// The process table: records in the kernel region, and which host processes are still running.
#include "kernel/process_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/machine.h"
#include "base/paths.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::kernel::processes {
namespace {

struct Stat {
  char state = 0;
  uint64_t start = 0;  // clock ticks since host boot
};

// /proc/<pid>/stat: the state is field 3 and the start time field 22, after a command name that may
// hold spaces and parentheses.
std::optional<Stat> read_stat(DWORD pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  Stat s;
  std::string skip;
  fields >> s.state;
  for (int i = 4; i <= 21 && fields >> skip; ++i) {
  }
  if (!(fields >> s.start)) return std::nullopt;
  return s;
}

std::u16string self_image() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (auto win = paths::to_windows(exe)) return *win;
  return u"C:\\Windows\\System32\\" + from_utf8(exe.filename().string());
}

void fill(shared::ProcessRecord& r, const ProcessInfo& info) {
  r.process = info.process;
  r.parent_pid = info.parent_pid;
  r.session = info.session;
  std::memset(r.user, 0, sizeof(r.user));
  std::memcpy(r.user, info.user.data(), std::min(info.user.size(), sizeof(r.user) - 1));
  r.image_length = static_cast<uint32_t>(std::min<size_t>(info.image.size(), MAX_PATH));
  std::memcpy(r.image, info.image.data(), r.image_length * sizeof(char16_t));
}

ProcessInfo info_of(const shared::ProcessRecord& r) {
  ProcessInfo info;
  info.process = r.process;
  info.parent_pid = r.parent_pid;
  info.session = r.session;
  info.user.assign(r.user, strnlen(r.user, sizeof(r.user)));
  info.image.assign(r.image, std::min<uint32_t>(r.image_length, MAX_PATH));
  info.has_exit_code = r.has_exit_code != 0;
  info.exit_code = r.exit_code;
  return info;
}

shared::ProcessRecord* record_of(shared::Region& region, const ProcessKey& process) {
  for (auto& r : region.processes)
    if (r.in_use && r.process == process) return &r;
  return nullptr;
}

// A free record, else the oldest whose process has ended.
shared::ProcessRecord* free_record(shared::Region& region) {
  for (auto& r : region.processes)
    if (!r.in_use) return &r;
  shared::ProcessRecord* oldest = nullptr;
  for (auto& r : region.processes)
    if ((!oldest || r.order < oldest->order) && !alive(r.process)) oldest = &r;
  return oldest;
}

}  // namespace

ProcessKey self_key() {
  static const ProcessKey* cached = nullptr;  // set once; a process keeps its pid and start time
  static std::once_flag once;
  std::call_once(once, [] {
    auto key = key_of(static_cast<DWORD>(::getpid()));
    cached = new ProcessKey(key ? *key : ProcessKey{static_cast<int32_t>(::getpid()), 0, 0});
  });
  return *cached;
}

std::optional<ProcessKey> key_of(DWORD pid) {
  if (pid == 0 || pid > 0x7FFFFFFF) return std::nullopt;
  auto s = read_stat(pid);
  if (!s) return std::nullopt;
  return ProcessKey{static_cast<int32_t>(pid), 0, s->start};
}

bool alive(const ProcessKey& process) {
  if (process.pid <= 0) return false;
  if (process.pid == ::getpid()) return process == self_key();
  auto s = read_stat(static_cast<DWORD>(process.pid));
  return s && s->state != 'Z' && s->state != 'X' && s->start == process.start;
}

void register_self(shared::RegionMap& map) {
  ProcessInfo info;
  info.process = self_key();
  info.parent_pid = static_cast<int32_t>(::getppid());
  auto id = machine::identity();
  info.session = id.session;
  info.user = id.user;
  info.image = self_image();
  register_process(map, info);
  std::lock_guard guard(map.locals_lock);
  map.self_registered = true;
}

void unregister_self(shared::RegionMap& map) {
  {
    std::lock_guard guard(map.locals_lock);
    if (!map.self_registered) return;
    map.self_registered = false;
  }
  shared::RegionLock lock(map.region());
  if (auto* r = record_of(map.region(), self_key())) r->in_use = 0;
}

void register_process(shared::RegionMap& map, const ProcessInfo& info) {
  shared::Region& region = map.region();
  shared::RegionLock lock(region);
  shared::ProcessRecord* r = record_of(region, info.process);
  if (!r) {
    r = free_record(region);
    if (!r) return;  // a full table of running processes: this one stays invisible to the others
    std::memset(static_cast<void*>(r), 0, sizeof(*r));
    r->order = region.next_order++;
  }
  fill(*r, info);
  r->in_use = 1;
}

std::optional<ProcessInfo> find(shared::RegionMap& map, const ProcessKey& process) {
  shared::RegionLock lock(map.region());
  auto* r = record_of(map.region(), process);
  if (!r) return std::nullopt;
  return info_of(*r);
}

std::optional<ProcessInfo> find_running(shared::RegionMap& map, DWORD pid) {
  std::vector<ProcessInfo> candidates;
  {
    shared::RegionLock lock(map.region());
    for (const auto& r : map.region().processes)
      if (r.in_use && r.process.pid == static_cast<int32_t>(pid)) candidates.push_back(info_of(r));
  }
  for (const auto& c : candidates)
    if (alive(c.process)) return c;
  return std::nullopt;
}

std::vector<DWORD> running_pids(shared::RegionMap& map) {
  std::vector<ProcessKey> keys;
  {
    shared::RegionLock lock(map.region());
    for (const auto& r : map.region().processes)
      if (r.in_use) keys.push_back(r.process);
  }
  std::vector<DWORD> pids;
  for (const auto& k : keys)
    if (alive(k)) pids.push_back(static_cast<DWORD>(k.pid));
  std::sort(pids.begin(), pids.end());
  pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
  return pids;
}

void record_exit(shared::RegionMap& map, const ProcessKey& process, DWORD code) {
  {
    shared::RegionLock lock(map.region());
    auto* r = record_of(map.region(), process);
    if (!r || r->has_exit_code) return;
    r->exit_code = code;
    r->has_exit_code = 1;
  }
  shared::publish_change(map.region());
}

}  // namespace winplat::kernel::processes
