// The rules half of <winplat/ui_agent_control.h>.
#include <winplat/ui_agent_control.h>

#include <algorithm>

#include "ui_agent/rules_file.h"

namespace winplat {

int AddAgentRule(const AgentRule& rule) {
  int id = 0;
  ui_agent::edit_rules_file([&](std::vector<std::string>& lines) {
    auto blocks = ui_agent::parse_rule_blocks(lines);
    id = static_cast<int>(blocks.size()) + 1;
    for (const auto& b : blocks) id = std::max(id, b.rule.id + 1);
    AgentRule stored = rule;
    stored.id = id;
    auto added = ui_agent::rule_lines(stored);
    lines.insert(lines.end(), added.begin(), added.end());
    return true;
  });
  return id;
}

void ClearAgentRules() {
  ui_agent::edit_rules_file([](std::vector<std::string>& lines) {
    lines.clear();
    return true;
  });
}

std::vector<AgentRule> AgentRules() {
  std::vector<AgentRule> rules;
  ui_agent::edit_rules_file([&](std::vector<std::string>& lines) {
    for (auto& b : ui_agent::parse_rule_blocks(lines)) rules.push_back(std::move(b.rule));
    return false;
  });
  return rules;
}

}  // namespace winplat
