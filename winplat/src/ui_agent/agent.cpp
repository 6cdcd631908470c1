#include "ui_agent/agent.h"

#include <algorithm>

#include "ui_agent/patterns.h"
#include "ui_agent/rules_file.h"

namespace winplat::ui_agent {
namespace {

bool kind_matches(const std::string& rule_kind, const std::string& kind) {
  return rule_kind == "*" || rule_kind.empty() || rule_kind == kind;
}

bool rule_matches(const RuleBlock& b, const Prompt& p) {
  const AgentRule& r = b.rule;
  if (!b.valid || (r.times != 0 && r.used >= r.times)) return false;
  if (!kind_matches(r.kind, p.kind)) return false;
  if (r.session && *r.session != p.session) return false;
  if (!pattern_matches(r.caption, p.caption) || !pattern_matches(r.text, p.text)) return false;
  if (p.kind == "dialog" && !pattern_matches(r.dialog, p.dialog)) return false;
  if (r.answer && !p.buttons.empty() && std::find(p.buttons.begin(), p.buttons.end(), *r.answer) == p.buttons.end())
    return false;
  return true;
}

}  // namespace

Decision consult(const Prompt& prompt) {
  Decision decision;
  edit_rules_file([&](std::vector<std::string>& lines) {
    for (const RuleBlock& b : parse_rule_blocks(lines)) {
      if (!rule_matches(b, prompt)) continue;
      decision.rule = b.rule.id;
      decision.answer = b.rule.answer;
      decision.steps = b.rule.steps;
      decision.delay_ms = b.rule.delay_ms;
      set_rule_used(lines, b, b.rule.used + 1);
      return true;
    }
    return false;
  });
  return decision;
}

}  // namespace winplat::ui_agent
