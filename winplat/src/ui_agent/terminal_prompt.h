// A person answering a box at the terminal (ORBELL_INTERACTIVE=1 with stdin a terminal).
#pragma once
#include <optional>
#include <vector>

#include "ui_agent/message_box.h"

namespace winplat::ui_agent {

bool terminal_interactive();
// The button the person chose; Enter or end of input picks the default; IDTIMEOUT when the time-out passed.
int ask_on_terminal(const BoxRequest& request, const std::vector<int>& buttons, int default_answer);

}  // namespace winplat::ui_agent
