/*
 * Gathers the visible static texts of a dialog, puts a dialog's caption, text and source to the
 * rules, and logs how it ended. A matching rule's steps run at once through the registered runner,
 * while its answer is only written into the caller's ModalPlan. The runner is the one piece of
 * shared state, held in an atomic so that it can be set on one thread and read on another.
 */
#include "user/dialog_rules.h"

#include <atomic>

#include "base/machine.h"
#include "base/utf16.h"
#include "ui_agent/agent.h"
#include "ui_agent/buttons.h"
#include "ui_agent/ui_log.h"

namespace winplat::user {
namespace {

std::atomic<DialogStepRunner> g_runner{nullptr};

std::u16string text_of(HWND h) {
  std::u16string s(static_cast<size_t>(std::max(0, GetWindowTextLengthW(h))) + 1, u'\0');
  s.resize(static_cast<size_t>(std::max(0, GetWindowTextW(h, reinterpret_cast<LPWSTR>(s.data()), static_cast<int>(s.size())))));
  return s;
}

bool is_static(HWND h) {
  char16_t cls[16] = {};
  GetClassNameW(h, reinterpret_cast<LPWSTR>(cls), 16);
  return std::u16string_view(cls) == u"Static";
}

}  // namespace

std::u16string static_texts(HWND dlg) {
  std::u16string out;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The item's own style bit is tested, so texts count even while the dialog itself is hidden.
    if (!is_static(c) || !(GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE)) continue;  // what a person sees
    std::u16string t = text_of(c);
    if (t.empty()) continue;
    if (!out.empty()) out += u'\n';
    out += t;
  }
  return out;
}

std::optional<int> answer_by_rules(HWND dlg, const ModalSubject& subject, ModalPlan& plan) {
  ui_agent::Decision d =
      ui_agent::consult({"dialog", machine::identity().session, subject.caption, subject.text, subject.source, {}});
  if (!d.rule) return std::nullopt;
  if (!d.steps.empty())
    if (DialogStepRunner runner = g_runner.load()) runner(dlg, d.steps);
  if (d.answer) {
    plan.end_after_ms = d.delay_ms;
    plan.end_result = *d.answer;
    // A delay of 500 ms gives a guard of 1500.
    plan.guard_ms = d.delay_ms + 1000;  // a rule's delay is an answer on its way
  }
  // Returned even when the rule has no answer; the plan is then unchanged.
  return d.rule;
}

void record_dialog_end(const ModalSubject& subject, INT_PTR result, const std::string& by) {
  ui_agent::LogFields fields{{"kind", subject.kind},
                             {"caption", to_utf8(subject.caption)},
                             {"text", to_utf8(subject.text)},
                             {"dialog", to_utf8(subject.source)},
                             {"answer", ui_agent::describe_button(static_cast<int>(result))},
                             {"by", by}};
  ui_agent::append_ui_log(machine::identity().session, fields);
}

void set_dialog_step_runner(DialogStepRunner runner) { g_runner = runner; }

}  // namespace winplat::user
