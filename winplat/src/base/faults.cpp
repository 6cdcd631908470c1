// Named fault switches: every exported function asks edge::fault(name) at entry and fails as told.
#include <winplat/control.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "base/api_edge.h"
#include "base/short_writes.h"

namespace winplat {
namespace edge::detail {
std::atomic<bool> g_faults_live{true};  // [faults] not read yet
}  // namespace edge::detail

namespace {

using edge::detail::g_faults_live;

struct Switch {
  DWORD error = 0;
  unsigned after = 0;   // successful calls still to let through
  unsigned times = 1;   // failures left; 0 = unlimited
};

struct Faults {
  std::mutex lock;
  unsigned settings_generation = 0;  // bumped when the machine settings change
  unsigned read_generation = ~0u;    // the generation [faults] was read at
  std::map<std::string, Switch, std::less<>> armed;
  std::map<std::string, Switch, std::less<>> ini;          // machine.ini [faults], read once per change
  std::map<std::string, unsigned, std::less<>> ini_calls;  // calls seen per machine.ini switch
};

Faults& faults() {
  static auto* f = new Faults;
  return *f;
}

// machine.ini form: error[,after[,times]]
bool parse_ini_switch(const std::string& text, Switch& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out.error = static_cast<DWORD>(std::strtoul(text.c_str(), &end, 0));
  out.after = 0;
  out.times = 1;
  if (end && *end == ',') out.after = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  if (end && *end == ',') out.times = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  return true;
}

// machine.ini keys compare without case.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void update_live_locked(const Faults& f) {
  bool live = !f.armed.empty() || !f.ini.empty() || f.read_generation != f.settings_generation;
  g_faults_live.store(live, std::memory_order_relaxed);
}

// Re-reads [faults] when the machine settings moved since the last read.
void refresh_ini(Faults& f) {
  unsigned generation;
  {
    std::lock_guard guard(f.lock);
    if (f.read_generation == f.settings_generation) return;
    generation = f.settings_generation;
  }
  std::map<std::string, Switch, std::less<>> ini;
  for (const auto& [key, value] : MachineSection("faults")) {
    Switch s;
    if (parse_ini_switch(value, s)) ini[lower(key)] = s;
  }
  std::lock_guard guard(f.lock);
  f.ini = std::move(ini);
  f.read_generation = generation;
  update_live_locked(f);
}

}  // namespace

namespace edge::detail {
void machine_settings_changed() {
  auto& f = faults();
  std::lock_guard guard(f.lock);
  ++f.settings_generation;
  update_live_locked(f);
}
}  // namespace edge::detail

void FailNext(std::string_view function, DWORD error, unsigned after_calls, unsigned times) {
  auto& f = faults();
  std::lock_guard guard(f.lock);
  f.armed[std::string(function)] = Switch{error, after_calls, times};
  update_live_locked(f);
}

void ClearFaults() {
  auto& f = faults();
  std::lock_guard guard(f.lock);
  f.armed.clear();
  f.ini_calls.clear();
  update_live_locked(f);
  clear_short_writes();
}

std::optional<DWORD> TakeFault(std::string_view function) {
  auto& f = faults();
  refresh_ini(f);
  std::lock_guard guard(f.lock);
  auto it = f.armed.find(function);
  if (it != f.armed.end()) {
    Switch& s = it->second;
    if (s.after > 0) {
      --s.after;
      return std::nullopt;
    }
    DWORD error = s.error;
    if (s.times == 1) f.armed.erase(it);
    else if (s.times > 1) --s.times;
    update_live_locked(f);
    return error;
  }
  auto ini = f.ini.find(lower(function));
  if (ini == f.ini.end()) return std::nullopt;
  const Switch& s = ini->second;
  unsigned call = f.ini_calls[std::string(function)]++;
  if (call < s.after) return std::nullopt;
  if (s.times != 0 && call >= s.after + s.times) return std::nullopt;
  return s.error;
}

}  // namespace winplat
