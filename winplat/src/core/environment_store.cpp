#include "core/environment_store.h"

#include <winplat/control.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "base/utf16.h"
#include "core/sysinfo_facts.h"

namespace winplat::environment {
namespace {

using Variables = std::vector<std::pair<std::u16string, std::u16string>>;

Variables machine_defaults() {
  namespace si = winplat::sysinfo;
  std::u16string profile = si::user_profile(), temp = si::default_temp(), computer = si::netbios_name();
  Variables v = {
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"APPDATA", profile + u"\\AppData\\Roaming"},
      {u"CommonProgramFiles", u"C:\\Program Files\\Common Files"},
      {u"COMPUTERNAME", computer},
      {u"ComSpec", u"C:\\Windows\\system32\\cmd.exe"},
      {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
      {u"NUMBER_OF_PROCESSORS", from_utf8(std::to_string(si::processor_count()))},
      {u"OS", u"Windows_NT"},
      {u"Path", u"C:\\Windows\\system32;C:\\Windows;C:\\Windows\\System32\\Wbem"},
      {u"PATHEXT", u".COM;.EXE;.BAT;.CMD"},
      {u"PROCESSOR_ARCHITECTURE", si::processor().name},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ProgramFiles", u"C:\\Program Files"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"SystemDrive", u"C:"},
      {u"SystemRoot", u"C:\\Windows"},
      {u"TEMP", temp},
      {u"TMP", temp},
      {u"USERDOMAIN", computer},
      {u"USERNAME", si::user_name()},
      {u"USERPROFILE", profile},
      {u"windir", u"C:\\Windows"},
  };
  if (!si::is_system_account()) {
    v.emplace_back(u"HOMEDRIVE", u"C:");
    v.emplace_back(u"HOMEPATH", profile.substr(2));
  }
  return v;
}

bool name_less(const std::u16string& a, std::u16string_view b) { return compare_nocase(a, b) < 0; }

struct Store {
  std::mutex lock;
  std::optional<Variables> vars;  // sorted by name without case

  Variables& locked_vars() {
    if (!vars) {
      vars = machine_defaults();
      std::sort(vars->begin(), vars->end(), [](const auto& a, const auto& b) { return name_less(a.first, b.first); });
    }
    return *vars;
  }
};

Store& store() {
  static auto* s = new Store;
  return *s;
}

void reset() {
  std::lock_guard guard(store().lock);
  store().vars.reset();
}

[[maybe_unused]] const bool g_registered = (OnMachineSwitch(&reset), true);

}  // namespace

std::optional<std::u16string> get(std::u16string_view name) {
  std::lock_guard guard(store().lock);
  for (const auto& [n, value] : store().locked_vars())
    if (equal_nocase(n, name)) return value;
  return std::nullopt;
}

void set(std::u16string_view name, std::optional<std::u16string_view> value) {
  std::lock_guard guard(store().lock);
  Variables& vars = store().locked_vars();
  auto at = std::lower_bound(vars.begin(), vars.end(), name,
                             [](const auto& entry, std::u16string_view n) { return name_less(entry.first, n); });
  bool found = at != vars.end() && equal_nocase(at->first, name);
  if (!value) {
    if (found) vars.erase(at);
  } else if (found) {
    at->second = *value;
  } else {
    vars.emplace(at, std::u16string(name), std::u16string(*value));
  }
}

std::u16string block() {
  std::lock_guard guard(store().lock);
  std::u16string out;
  for (const auto& [name, value] : store().locked_vars()) {
    out += name + u"=" + value;
    out += u'\0';
  }
  out += u'\0';
  return out;
}

std::u16string expand(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find(u'%', i);
    size_t close = open == std::u16string_view::npos ? open : text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out += text.substr(i, open - i);
    std::u16string_view name = text.substr(open + 1, close - open - 1);
    auto value = name.empty() ? std::nullopt : get(name);
    // An unknown name is kept, and its closing '%' may open the next reference.
    out += value ? *value : std::u16string(text.substr(open, close - open));
    i = value ? close + 1 : close;
  }
  out += text.substr(std::min(i, text.size()));
  return out;
}

}  // namespace winplat::environment
