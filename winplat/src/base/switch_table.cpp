#include "base/switch_table.h"

#include <winplat/control.h>

#include <cstdlib>

namespace winplat {
namespace {

// machine.ini keys compare without case.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// machine.ini form: value[,after[,times]]
bool SwitchTable::parse(const std::string& text, Switch& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out.value = static_cast<DWORD>(std::strtoul(text.c_str(), &end, 0));
  out.after = 0;
  out.times = 1;
  if (end && *end == ',') out.after = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  if (end && *end == ',') out.times = static_cast<unsigned>(std::strtoul(end + 1, &end, 0));
  return true;
}

void SwitchTable::update_live_locked() {
  bool live = !armed_.empty() || !ini_.empty() || read_generation_ != settings_generation_;
  live_.store(live, std::memory_order_relaxed);
}

void SwitchTable::refresh_ini() {
  unsigned generation;
  {
    std::lock_guard guard(lock_);
    if (read_generation_ == settings_generation_) return;
    generation = settings_generation_;
  }
  Map ini;
  for (const auto& [key, value] : MachineSection(section_)) {
    Switch s;
    if (parse(value, s)) ini[lower(key)] = s;
  }
  std::lock_guard guard(lock_);
  ini_ = std::move(ini);
  read_generation_ = generation;
  update_live_locked();
}

void SwitchTable::arm(std::string_view name, DWORD value, unsigned after, unsigned times) {
  std::lock_guard guard(lock_);
  armed_[std::string(name)] = Switch{value, after, times};
  update_live_locked();
}

void SwitchTable::clear() {
  std::lock_guard guard(lock_);
  armed_.clear();
  ini_calls_.clear();
  update_live_locked();
}

void SwitchTable::settings_changed() {
  std::lock_guard guard(lock_);
  ++settings_generation_;
  update_live_locked();
}

std::optional<DWORD> SwitchTable::take(std::string_view name) {
  refresh_ini();
  std::lock_guard guard(lock_);
  if (auto it = armed_.find(name); it != armed_.end()) {
    Switch& s = it->second;
    if (s.after > 0) {
      --s.after;
      return std::nullopt;
    }
    DWORD value = s.value;
    if (s.times == 1) armed_.erase(it);
    else if (s.times > 1) --s.times;
    update_live_locked();
    return value;
  }
  auto ini = ini_.find(lower(name));
  if (ini == ini_.end()) return std::nullopt;
  const Switch& s = ini->second;
  unsigned call = ini_calls_[std::string(name)]++;
  if (call < s.after) return std::nullopt;
  if (s.times != 0 && call >= s.after + s.times) return std::nullopt;
  return s.value;
}

}  // namespace winplat
