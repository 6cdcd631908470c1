#include "ui_agent/rules_file.h"

#include <charconv>

#include "base/machine.h"
#include "base/utf16.h"
#include "files/run_table.h"
#include "ui_agent/buttons.h"

namespace winplat::ui_agent {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

template <class T>
bool parse_number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool read_session(AgentRule& r, std::string_view v) {
  if (v == "*") {
    r.session.reset();
    return true;
  }
  DWORD id = 0;
  if (!parse_number(v, id)) return false;
  r.session = id;
  return true;
}

bool read_answer(AgentRule& r, std::string_view v) {
  if (v == "none") {
    r.answer.reset();
    return true;
  }
  r.answer = parse_button(v);
  return r.answer.has_value();
}

struct Key {
  std::string_view name;
  bool (*read)(AgentRule&, std::string_view);  // false: the value cannot be read
};
constexpr Key kKeys[] = {
    {"id", [](AgentRule& r, std::string_view v) { return parse_number(v, r.id); }},
    {"kind",
     [](AgentRule& r, std::string_view v) {
       r.kind = std::string(v);
       return true;
     }},
    {"session", read_session},
    {"caption",
     [](AgentRule& r, std::string_view v) {
       r.caption = from_utf8(v);
       return true;
     }},
    {"text",
     [](AgentRule& r, std::string_view v) {
       r.text = from_utf8(v);
       return true;
     }},
    {"dialog",
     [](AgentRule& r, std::string_view v) {
       r.dialog = from_utf8(v);
       return true;
     }},
    {"answer", read_answer},
    {"do",
     [](AgentRule& r, std::string_view v) {
       r.steps.push_back(from_utf8(v));
       return true;
     }},
    {"times", [](AgentRule& r, std::string_view v) { return parse_number(v, r.times); }},
    {"used", [](AgentRule& r, std::string_view v) { return parse_number(v, r.used); }},
    {"delay", [](AgentRule& r, std::string_view v) { return parse_number(v, r.delay_ms); }},
};

bool apply_key(AgentRule& r, std::string_view key, std::string_view value) {
  for (const auto& k : kKeys)
    if (k.name == key) return k.read(r, value);
  return true;  // unknown keys belong to a newer format
}

bool is_comment(std::string_view line) { return line.empty() || line.front() == ';' || line.front() == '#'; }

// Patterns are single lines in the file; a line break in one stands for any character.
std::string one_line(std::u16string_view s) {
  std::string out = to_utf8(s);
  for (auto& c : out)
    if (c == '\n' || c == '\r') c = '?';
  return out;
}

}  // namespace

std::filesystem::path rules_path() { return machine::root() / "ui" / "agent.rules"; }

std::vector<RuleBlock> parse_rule_blocks(const std::vector<std::string>& lines) {
  std::vector<RuleBlock> blocks;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = trim(lines[i]);
    if (line == "[rule]") {
      if (!blocks.empty()) blocks.back().end_line = i;
      RuleBlock b;
      b.first_line = i;
      b.rule.id = static_cast<int>(blocks.size()) + 1;
      blocks.push_back(std::move(b));
      continue;
    }
    if (blocks.empty() || is_comment(line)) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The value keeps its inner spaces; only the line end is trimmed.
    std::string_view value = lines[i];
    value.remove_prefix(lines[i].find('=') + 1);
    while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    if (!apply_key(blocks.back().rule, trim(line.substr(0, eq)), value)) blocks.back().valid = false;
  }
  if (!blocks.empty()) blocks.back().end_line = lines.size();
  return blocks;
}

std::vector<std::string> rule_lines(const AgentRule& r) {
  std::vector<std::string> out = {"[rule]", "id=" + std::to_string(r.id), "kind=" + r.kind};
  if (r.session) out.push_back("session=" + std::to_string(*r.session));
  out.push_back("caption=" + one_line(r.caption));
  out.push_back("text=" + one_line(r.text));
  if (r.dialog != u"*") out.push_back("dialog=" + one_line(r.dialog));
  for (const auto& step : r.steps) out.push_back("do=" + one_line(step));
  if (r.answer || r.steps.empty()) {
    std::string name = r.answer ? button_name(*r.answer) : "none";
    out.push_back("answer=" + (name.empty() ? std::to_string(*r.answer) : name));
  }
  if (r.times) out.push_back("times=" + std::to_string(r.times));
  if (r.delay_ms) out.push_back("delay=" + std::to_string(r.delay_ms));
  return out;
}

void set_rule_used(std::vector<std::string>& lines, const RuleBlock& block, unsigned used) {
  std::string line = "used=" + std::to_string(used);
  for (size_t i = block.first_line + 1; i < block.end_line; ++i) {
    if (trim(lines[i]).substr(0, 5) == "used=") {
      lines[i] = line;
      return;
    }
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(block.end_line), line);
}

void edit_rules_file(const std::function<bool(std::vector<std::string>&)>& edit) {
  files::update_run_table(rules_path(), edit);
}

}  // namespace winplat::ui_agent
