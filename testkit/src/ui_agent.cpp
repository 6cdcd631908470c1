/*
 * Adds rules for how message boxes containing a text are to be handled, and searches the UI log
 * for what was shown. The log functions read the log afresh on each call.
 */
#include "testkit/ui_agent.h"

namespace testkit {

int AnswerBox(std::u16string_view text, int button, unsigned times) {
  winplat::AgentRule rule;
  rule.text = std::u16string(text);
  rule.answer = button;
  rule.times = times;
  return winplat::AddAgentRule(rule);
}

// Leaves the rule's `answer` at its default, unlike AnswerBox.
int IgnoreBox(std::u16string_view text, unsigned times) {
  winplat::AgentRule rule;
  rule.text = std::u16string(text);
  rule.times = times;
  return winplat::AddAgentRule(rule);
}

std::vector<winplat::UiLogEntry> UiLogOf(std::string_view kind) {
  std::vector<winplat::UiLogEntry> out;
  for (auto& e : winplat::ReadUiLog())
    if (e.kind == kind) out.push_back(std::move(e));
  return out;
}

// Gives an entry only when exactly one contains the text; two matches give nothing, just as none
// does.
std::optional<winplat::UiLogEntry> UiLogEntryFor(std::u16string_view text) {
  std::optional<winplat::UiLogEntry> found;
  for (auto& e : winplat::ReadUiLog()) {
    if (e.text.find(text) == std::u16string::npos) continue;
    if (found) return std::nullopt;
    found = std::move(e);
  }
  return found;
}

}  // namespace testkit
