// MessageBoxW as a real dialog: a caption, the text, an icon and the style's buttons, run modally with
// its owner disabled. The dialog observer may answer it; otherwise the machine's rules (or a person at
// the terminal, or the default button) give the answer, after the rule's delay.
#pragma once
#include <windows.h>

#include "ui_agent/message_box.h"

namespace winplat::user {

// The button that ended the box; 0 with the last error set for a bad owner.
int run_message_box(HWND owner, const ui_agent::BoxRequest& request);

}  // namespace winplat::user
