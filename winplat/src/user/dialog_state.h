// Reaching a dialog's own state, and what creation hands to the dialog class's first message.
#pragma once
#include <memory>

#include "user/user_state.h"

namespace winplat::user {

// The dialog state of h; nullptr for a window that is not a dialog. Lock held.
std::shared_ptr<DialogState> dialog_of(HWND h, DispatcherLock& lock);
std::shared_ptr<DialogState> dialog_of(HWND h);

// Set by the dialog creator for the one CreateWindowExW it makes on this thread: the dialog's
// procedure and state go in at WM_NCCREATE, before any message reaches the procedure.
struct DialogSetup {
  DLGPROC proc = nullptr;
  std::shared_ptr<DialogState> state;
};
DialogSetup*& pending_dialog();

// The next (or previous) tab stop after `from` among the dialog's items, wrapping; NULL when none.
HWND next_tab_item(HWND dlg, HWND from, bool previous);

}  // namespace winplat::user
