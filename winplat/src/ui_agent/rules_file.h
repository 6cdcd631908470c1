// <root>/ui/agent.rules: the scripted user's rules as blocks of key=value lines (format in
// <winplat/ui_agent_control.h>). Edited in place under a machine-wide lock so hand-written comments stay.
#pragma once
#include <winplat/ui_agent_control.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace winplat::ui_agent {

struct RuleBlock {
  AgentRule rule;         // id is the block's own id= or its position
  bool valid = true;      // false: a value could not be read; the rule never matches
  size_t first_line = 0;  // the "[rule]" line
  size_t end_line = 0;    // one past the block's last line
};

std::filesystem::path rules_path();
std::vector<RuleBlock> parse_rule_blocks(const std::vector<std::string>& lines);
// The lines of a new block for rule (with its id).
std::vector<std::string> rule_lines(const AgentRule& rule);
// Writes used= into the block (replacing or adding the line).
void set_rule_used(std::vector<std::string>& lines, const RuleBlock& block, unsigned used);
// Calls edit(lines) under the lock; the lines are written back when it returns true.
void edit_rules_file(const std::function<bool(std::vector<std::string>&)>& edit);

}  // namespace winplat::ui_agent
