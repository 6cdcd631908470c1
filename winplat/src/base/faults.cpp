// Named fault switches: a stand-in asks TakeFault("WritePrinter") at entry and fails as told.
#include <winplat/control.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "base/short_writes.h"

namespace winplat {
namespace {

struct Switch {
  DWORD error = 0;
  unsigned after = 0;   // successful calls still to let through
  unsigned times = 1;   // failures left; 0 = unlimited
};

struct Faults {
  std::mutex lock;
  std::map<std::string, Switch, std::less<>> armed;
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

}  // namespace

void FailNext(std::string_view function, DWORD error, unsigned after_calls, unsigned times) {
  auto& f = faults();
  std::lock_guard guard(f.lock);
  f.armed[std::string(function)] = Switch{error, after_calls, times};
}

void ClearFaults() {
  auto& f = faults();
  std::lock_guard guard(f.lock);
  f.armed.clear();
  f.ini_calls.clear();
  clear_short_writes();
}

std::optional<DWORD> TakeFault(std::string_view function) {
  auto& f = faults();
  {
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
      return error;
    }
  }
  Switch s;
  if (!parse_ini_switch(MachineSetting("faults", function), s)) return std::nullopt;
  std::lock_guard guard(f.lock);
  unsigned call = f.ini_calls[std::string(function)]++;
  if (call < s.after) return std::nullopt;
  if (s.times != 0 && call >= s.after + s.times) return std::nullopt;
  return s.error;
}

}  // namespace winplat
