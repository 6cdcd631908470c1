// The machine's dialog rules' steps ("click <id>", "type <id> <text>", "check <id>", "uncheck <id>",
// "select <id> <text>") done in a template dialog as a person would, through the scripted user's input.
// A step that cannot be done ends the steps and is recorded in ui.log.
#include <winplat/ui_robot_control.h>

#include <string>

#include "base/machine.h"
#include "base/utf16.h"
#include "ui_agent/ui_log.h"
#include "user/dialog_rules.h"

namespace winplat::robot {
namespace {

struct Step {
  std::u16string verb;
  int id = 0;
  std::u16string rest;
  bool ok = false;
};

// "<verb> <id>[ <text>]": the text runs to the end of the line.
Step parse(std::u16string_view line) {
  Step s;
  size_t space = line.find(u' ');
  if (space == std::u16string_view::npos) return s;
  s.verb = std::u16string(line.substr(0, space));
  std::u16string_view after = line.substr(space + 1);
  size_t end = after.find(u' ');
  std::u16string_view digits = after.substr(0, end);
  if (digits.empty() || digits.size() > 5) return s;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return s;
    s.id = s.id * 10 + (c - u'0');
  }
  if (end != std::u16string_view::npos) s.rest = std::u16string(after.substr(end + 1));
  s.ok = true;
  return s;
}

std::string run(HWND dlg, const Step& s) {
  if (!s.ok) return "a step is not \"<verb> <id> [text]\"";
  HWND c = GetDlgItem(dlg, s.id);
  if (!c) return "the dialog has no control " + std::to_string(s.id);
  if (s.verb == u"click") return UserClick(c);
  if (s.verb == u"check") return UserCheck(c, true);
  if (s.verb == u"uncheck") return UserCheck(c, false);
  if (s.verb == u"type") return UserType(c, s.rest);
  if (s.verb == u"select") return UserSelectText(c, s.rest);
  return "the step \"" + to_utf8(s.verb) + "\" is not known";
}

void run_steps(HWND dlg, const std::vector<std::u16string>& steps) {
  for (const auto& line : steps) {
    std::string why = run(dlg, parse(line));
    if (why.empty()) continue;
    ui_agent::append_ui_log(machine::identity().session,
                            {{"kind", "dialogstep"}, {"step", to_utf8(line)}, {"error", why}});
    return;
  }
}

const bool g_installed = (user::set_dialog_step_runner(&run_steps), true);

}  // namespace
}  // namespace winplat::robot
