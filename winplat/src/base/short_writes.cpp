// Short-write switches: a writer asks TakeShortWrite("WritePrinter") before writing and writes at most
// the bytes it is told (0: succeeds writing nothing), so callers' continuation paths can be exercised.
#include <winplat/control.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "base/short_writes.h"

namespace winplat {
namespace {

struct Cap {
  DWORD max_bytes = 0;
  unsigned after = 0;  // full writes still to let through
  unsigned times = 1;  // short writes left; 0 = unlimited
};

struct ShortWrites {
  std::mutex lock;
  std::map<std::string, Cap, std::less<>> armed;
  std::map<std::string, unsigned, std::less<>> ini_calls;
};

ShortWrites& short_writes() {
  static auto* s = new ShortWrites;
  return *s;
}

// machine.ini [short_writes] form: max_bytes[,after[,times]]
bool parse_ini_cap(const std::string& text, Cap& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out.max_bytes = static_cast<DWORD>(std::strtoul(text.c_str(), &end, 0));
  out.after = 0;
  out.times = 1;
  if (end && *end == ',') out.after = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  if (end && *end == ',') out.times = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  return true;
}

}  // namespace

void clear_short_writes() {
  auto& s = short_writes();
  std::lock_guard guard(s.lock);
  s.armed.clear();
  s.ini_calls.clear();
}

void ShortWriteNext(std::string_view function, DWORD max_bytes, unsigned after_calls, unsigned times) {
  auto& s = short_writes();
  std::lock_guard guard(s.lock);
  s.armed[std::string(function)] = Cap{max_bytes, after_calls, times};
}

std::optional<DWORD> TakeShortWrite(std::string_view function) {
  auto& s = short_writes();
  {
    std::lock_guard guard(s.lock);
    auto it = s.armed.find(function);
    if (it != s.armed.end()) {
      Cap& c = it->second;
      if (c.after > 0) {
        --c.after;
        return std::nullopt;
      }
      DWORD cap = c.max_bytes;
      if (c.times == 1) s.armed.erase(it);
      else if (c.times > 1) --c.times;
      return cap;
    }
  }
  Cap c;
  if (!parse_ini_cap(MachineSetting("short_writes", function), c)) return std::nullopt;
  std::lock_guard guard(s.lock);
  unsigned call = s.ini_calls[std::string(function)]++;
  if (call < c.after) return std::nullopt;
  if (c.times != 0 && call >= c.after + c.times) return std::nullopt;
  return c.max_bytes;
}

}  // namespace winplat
