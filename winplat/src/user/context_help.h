// Context help in the window manager: the help ids windows carry, the default handling of the context
// menu and help requests, and F1 in a dialog.
#pragma once
#include <windows.h>

namespace winplat::user {

// DefWindowProcW's part: WM_RBUTTONUP, WM_CONTEXTMENU and WM_HELP; false for any other message.
bool context_help_default(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
// F1 pressed in the dialog: WM_HELP to the window with the focus (the dialog's thread); true when the
// key was F1's.
bool help_key(HWND dlg, const MSG& m);
// The template's help ids on a window made from it.
void keep_template_help_id(HWND h, DWORD help_id);

}  // namespace winplat::user
