// The answers a person gives the status monitor's questions, on the command line for scripts
// (--answer tape=print): which questions there are, their choices and the button each choice presses.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orbell_print {

struct Choice {
  std::string name;  // "print", "cancel", ...
  char key;          // what the person types at the terminal
  int button;        // the control it presses
  const char* shown;  // the choice at the terminal, its key in brackets
};

struct Question {
  std::string name;  // "tape", "temperature", ...
  std::vector<Choice> choices;
  bool messageBox = false;  // asked with a message box: answered by the machine's rules as it comes up
  std::u16string text;      // a message box's text pattern
};

const std::vector<Question>& Questions();
const Question* FindQuestion(const std::string& name);
// "tape=print": false for an unknown question or choice.
bool AddAnswer(std::map<std::string, std::string>* answers, const std::string& rule);
// The button the answer given for `question` presses; nullopt when none was given.
std::optional<int> AnsweredButton(const std::map<std::string, std::string>& answers, const std::string& question);

// The machine's rules for the questions asked with message boxes, for the time the job runs: each
// answer given becomes a rule, taken out again when the object goes.
class BoxAnswers {
 public:
  explicit BoxAnswers(const std::map<std::string, std::string>& answers);
  ~BoxAnswers();
  BoxAnswers(const BoxAnswers&) = delete;
  BoxAnswers& operator=(const BoxAnswers&) = delete;

 private:
  std::vector<int> ids_;
};

}  // namespace orbell_print
