#include "printer/fault_script.h"

#include <charconv>

namespace sim {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool Number(std::string_view s, int* out) {
  s = Trim(s);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && end == s.data() + s.size() && *out > 0;
}

bool ParseStep(std::string_view line, FaultStep* step) {
  constexpr std::pair<std::string_view, FaultTrigger> kTriggers[] = {
      {" after label ", FaultTrigger::kAfterLabel}, {" at status read ", FaultTrigger::kAtStatusRead}};
  std::string_view name = line;
  for (const auto& [word, trigger] : kTriggers) {
    size_t at = line.find(word);
    if (at == std::string_view::npos) continue;
    if (!Number(line.substr(at + word.size()), &step->at)) return false;
    name = line.substr(0, at);
    step->trigger = trigger;
    break;
  }
  step->condition = FindCondition(Trim(name));
  return step->condition != nullptr;
}

}  // namespace

bool ParseFaultScript(std::string_view script, std::vector<FaultStep>* steps, std::string* error) {
  std::vector<FaultStep> out;
  while (!script.empty()) {
    size_t end = script.find('\n');
    std::string_view line = Trim(script.substr(0, end));
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (line.empty()) continue;
    FaultStep step;
    if (!ParseStep(line, &step)) {
      *error = "cannot read the fault step \"" + std::string(line) + "\"";
      return false;
    }
    out.push_back(step);
  }
  *steps = std::move(out);
  return true;
}

}  // namespace sim
