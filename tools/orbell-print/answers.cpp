#include "answers.h"

#include <winplat/ui_agent_control.h>

#include <algorithm>

namespace orbell_print {
namespace {

// The status monitor's buttons: its tape question's, its reprint and winder questions' resume buttons.
constexpr int kResume = 2014, kWinderResume = 2018;

}  // namespace

const std::vector<Question>& Questions() {
  static const std::vector<Question> questions = {
      {"tape", {{"print", 'p', IDOK, "[p]rint clipped"}, {"cancel", 'c', IDCANCEL, "[c]ancel"}}, false, u""},
      {"reprint", {{"resume", 'r', kResume, "[r]esume"}, {"cancel", 'c', IDCANCEL, "[c]ancel"}}, false, u""},
      {"winder", {{"resume", 'r', kWinderResume, "[r]esume"}, {"cancel", 'c', IDCANCEL, "[c]ancel"}}, false, u""},
      {"temperature", {{"continue", 'o', IDOK, "[o]k, continue"}, {"cancel", 'c', IDCANCEL, "[c]ancel"}}, true,
       u"*周囲温度が低いため*"},
      {"settings", {{"yes", 'y', IDYES, "[y]es"}, {"no", 'n', IDNO, "[n]o"}}, true, u"以下の設定で印刷します。*"},
  };
  return questions;
}

const Question* FindQuestion(const std::string& name) {
  for (const Question& q : Questions())
    if (q.name == name) return &q;
  return nullptr;
}

bool AddAnswer(std::map<std::string, std::string>* answers, const std::string& rule) {
  size_t eq = rule.find('=');
  if (eq == std::string::npos) return false;
  const Question* q = FindQuestion(rule.substr(0, eq));
  std::string choice = rule.substr(eq + 1);
  if (!q || std::none_of(q->choices.begin(), q->choices.end(), [&](const Choice& c) { return c.name == choice; }))
    return false;
  (*answers)[q->name] = choice;
  return true;
}

std::optional<int> AnsweredButton(const std::map<std::string, std::string>& answers, const std::string& question) {
  auto it = answers.find(question);
  const Question* q = FindQuestion(question);
  if (it == answers.end() || !q) return std::nullopt;
  for (const Choice& c : q->choices)
    if (c.name == it->second) return c.button;
  return std::nullopt;
}

BoxAnswers::BoxAnswers(const std::map<std::string, std::string>& answers) {
  for (const Question& q : Questions()) {
    std::optional<int> button = q.messageBox ? AnsweredButton(answers, q.name) : std::nullopt;
    if (!button) continue;
    winplat::AgentRule rule;
    rule.text = q.text;
    rule.answer = *button;
    ids_.push_back(winplat::AddAgentRule(rule));
  }
}

// The rules file keeps everyone's rules: only ours go.
BoxAnswers::~BoxAnswers() {
  if (ids_.empty()) return;
  std::vector<winplat::AgentRule> kept;
  for (const winplat::AgentRule& r : winplat::AgentRules())
    if (std::find(ids_.begin(), ids_.end(), r.id) == ids_.end()) kept.push_back(r);
  winplat::ClearAgentRules();
  for (const winplat::AgentRule& r : kept) winplat::AddAgentRule(r);
}

}  // namespace orbell_print
