// Named test switches (fault switches, short writes): armed in-process, or in one machine.ini section for
// child processes. The section is read once per change of the machine settings, never per call.
#pragma once
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace winplat {

class SwitchTable {
 public:
  // `live` is raised while a switch may fire, so callers can skip the table with one relaxed load.
  SwitchTable(std::string section, std::atomic<bool>& live) : section_(std::move(section)), live_(live) {}

  // Fires `times` times (0: for ever) after `after` calls have passed, answering `value`.
  void arm(std::string_view name, DWORD value, unsigned after, unsigned times);
  void clear();
  void settings_changed();
  std::optional<DWORD> take(std::string_view name);

 private:
  struct Switch {
    DWORD value = 0;
    unsigned after = 0;  // calls still to let through
    unsigned times = 1;  // firings left; 0 = unlimited
  };
  using Map = std::map<std::string, Switch, std::less<>>;

  static bool parse(const std::string& text, Switch& out);
  void refresh_ini();
  void update_live_locked();

  const std::string section_;
  std::atomic<bool>& live_;
  std::mutex lock_;
  unsigned settings_generation_ = 0;
  unsigned read_generation_ = ~0u;
  Map armed_;
  Map ini_;
  std::map<std::string, unsigned, std::less<>> ini_calls_;
};

}  // namespace winplat
