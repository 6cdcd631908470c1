#include "ui_agent/message_box.h"

#include <winuser.h>

#include "base/utf16.h"
#include "ui_agent/agent.h"
#include "ui_agent/buttons.h"
#include "ui_agent/terminal_prompt.h"
#include "ui_agent/ui_log.h"

namespace winplat::ui_agent {
namespace {

// The buttons of MB_OK .. MB_CANCELTRYCONTINUE, left to right.
const std::vector<int> kButtonsOfType[] = {
    {IDOK},        {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE},       {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO}, {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
};

std::string hex8(DWORD v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s = "0x00000000";
  for (int i = 9; i >= 2; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xF];
  return s;
}

BoxPlan by_rule(const BoxRequest& r, const Decision& d, int default_answer) {
  std::string rule = "rule " + std::to_string(d.rule);
  bool times_out = r.timeout_ms && (!d.answer || d.delay_ms > *r.timeout_ms);
  if (times_out) return {{IDTIMEOUT, "timeout"}, *r.timeout_ms};
  if (!d.answer) return {{default_answer, "default"}, 0};  // nobody answers a box that would never close
  return {{*d.answer, rule}, d.delay_ms};
}

}  // namespace

BoxPlan plan_box(const BoxRequest& r) {
  auto buttons = box_buttons(r.style);
  int default_answer = default_button(r.style);
  Decision d = consult({r.kind, r.session, r.caption, r.text, u"", buttons});
  if (d.rule) return by_rule(r, d, default_answer);
  if (r.wait && terminal_interactive()) {
    int answer = ask_on_terminal(r, buttons, default_answer);
    return {{answer, answer == IDTIMEOUT ? "timeout" : "terminal"}, 0};
  }
  return {{default_answer, "default"}, 0};
}

void log_box(const BoxRequest& request, const BoxResult& result) {
  LogFields fields = {
      {"kind", request.kind},         {"caption", to_utf8(request.caption)},      {"text", to_utf8(request.text)},
      {"style", hex8(request.style)}, {"answer", describe_button(result.answer)}, {"by", result.by}};
  if (!request.wait) fields.emplace_back("wait", "no");
  append_ui_log(request.session, fields);
}

std::vector<int> box_buttons(UINT style) {
  UINT type = style & MB_TYPEMASK;
  return type < std::size(kButtonsOfType) ? kButtonsOfType[type] : std::vector<int>{};
}

int default_button(UINT style) {
  auto buttons = box_buttons(style);
  if (buttons.empty()) return 0;
  size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

BoxResult show_box(const BoxRequest& request) {
  BoxPlan plan = plan_box(request);
  if (request.wait && plan.wait_ms) ::Sleep(plan.wait_ms);
  log_box(request, plan.result);
  return plan.result;
}

}  // namespace winplat::ui_agent
