// A headless message box: put to the scripted user (or a person at the terminal), waited for by the
// machine's clock and recorded in ui.log. MessageBoxW and WTSSendMessageW show theirs through here.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::ui_agent {

struct BoxRequest {
  std::string kind = "messagebox";
  DWORD session = 0;
  std::u16string caption;
  std::u16string text;
  UINT style = 0;
  std::optional<DWORD> timeout_ms;  // nullopt: no time-out
  bool wait = true;                 // false: the caller does not wait for the answer
};

struct BoxResult {
  int answer = 0;
  std::string by;  // rule <id>, default, timeout, terminal
};

// The buttons of the style's MB_TYPEMASK value, in order; empty for a type Windows does not have.
std::vector<int> box_buttons(UINT style);
// The button that MB_DEFBUTTON1..4 names; the first one when the box has fewer buttons.
int default_button(UINT style);

// How the box will end: the answer, and after how many simulated milliseconds it comes (the rule's
// delay, or the box's time-out).
struct BoxPlan {
  BoxResult result;
  DWORD wait_ms = 0;
};
BoxPlan plan_box(const BoxRequest& request);
// The box's line in ui.log.
void log_box(const BoxRequest& request, const BoxResult& result);

// Shows the box without a window (the style's type must be valid), waits as planned and returns how it
// ended.
BoxResult show_box(const BoxRequest& request);

}  // namespace winplat::ui_agent
