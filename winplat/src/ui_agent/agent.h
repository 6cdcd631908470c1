// The scripted user: which rule answers a dialog. Message boxes, session messages and template dialogs
// all ask here.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::ui_agent {

struct Prompt {
  std::string kind;  // messagebox, wtsmessage, dialog
  DWORD session = 0;
  std::u16string caption;
  std::u16string text;
  std::u16string dialog;     // template dialogs: the template's name or "#<id>"
  std::vector<int> buttons;  // the results that may close it; empty: any
};

struct Decision {
  int rule = 0;               // 0: no rule matched
  std::optional<int> answer;  // nullopt: nobody answers
  std::vector<std::u16string> steps;
  DWORD delay_ms = 0;
};

// The first rule that matches, with its use counted in the machine's rules file.
Decision consult(const Prompt& prompt);

}  // namespace winplat::ui_agent
