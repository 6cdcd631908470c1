// The machine clock: host time since this process joined the machine, sped up by TimeScale, on top of
// the machine's boot time and the host's wall clock at that boot.
#include "base/clock.h"

#include <winplat/control.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace winplat::clock {
namespace {

constexpr uint64_t kUnixEpochIn100ns = 116444736000000000ull;  // 1970-01-01 as FILETIME

struct Origin {
  std::chrono::steady_clock::time_point host_start;
  uint64_t tick_at_start_ms = 0;     // simulated uptime when this process started counting
  uint64_t wall_at_start_100ns = 0;  // simulated wall clock at the same instant
  double scale = 1.0;
};

std::mutex g_lock;
Origin* g_origin = nullptr;

double configured_scale() {
  std::string text = MachineSetting("machine", "TimeScale", "1");
  char* end = nullptr;
  double s = std::strtod(text.c_str(), &end);
  return end != text.c_str() && s > 0 ? s : 1.0;
}

Origin& origin() {
  std::lock_guard guard(g_lock);
  if (!g_origin) {
    g_origin = new Origin;
    g_origin->host_start = std::chrono::steady_clock::now();
    auto wall = std::chrono::system_clock::now().time_since_epoch();
    g_origin->wall_at_start_100ns =
        kUnixEpochIn100ns + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() / 100);
    // Uptime: the host's own, so tick counts differ between processes no more than on Windows.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    g_origin->tick_at_start_ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    g_origin->scale = configured_scale();
  }
  return *g_origin;
}

// A consistent copy: set_scale and advance move the origin while other threads read the clock.
Origin snapshot() {
  Origin& o = origin();
  std::lock_guard guard(g_lock);
  return o;
}

uint64_t simulated_ns_since_start(const Origin& o) {
  auto host = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - o.host_start);
  return static_cast<uint64_t>(static_cast<double>(host.count()) * o.scale);
}

}  // namespace

uint64_t tick_ms() {
  Origin o = snapshot();
  return o.tick_at_start_ms + simulated_ns_since_start(o) / 1000000;
}

uint64_t system_time_100ns() {
  Origin o = snapshot();
  return o.wall_at_start_100ns + simulated_ns_since_start(o) / 100;
}

uint64_t uptime_100ns() {
  Origin o = snapshot();
  return o.tick_at_start_ms * 10000 + simulated_ns_since_start(o) / 100;
}

std::chrono::nanoseconds host_duration(uint64_t ms) {
  double ns = static_cast<double>(ms) * 1e6 / snapshot().scale;
  return std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

std::chrono::steady_clock::time_point deadline_after(uint64_t ms) {
  return std::chrono::steady_clock::now() + host_duration(ms);
}

// Tests change the rate; the simulated time reached so far is kept so the clock never jumps back.
WINPLAT_EXPORT void set_scale(double scale) {
  if (scale <= 0) return;
  Origin& o = origin();
  std::lock_guard guard(g_lock);
  uint64_t ns = simulated_ns_since_start(o);
  o.tick_at_start_ms += ns / 1000000;
  o.wall_at_start_100ns += ns / 100;
  o.host_start = std::chrono::steady_clock::now();
  o.scale = scale;
}

WINPLAT_EXPORT double scale() { return snapshot().scale; }

WINPLAT_EXPORT void advance(uint64_t ms) {
  Origin& o = origin();
  std::lock_guard guard(g_lock);
  o.tick_at_start_ms += ms;
  o.wall_at_start_100ns += ms * 10000;
}

}  // namespace winplat::clock
