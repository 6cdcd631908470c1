// The window procedures of the built-in control classes (the class table names them).
#pragma once
#include <commctrl.h>
#include <windows.h>

#include "user/controls/control_base.h"

namespace winplat::user::controls {

// Declares procedures that share the WNDPROC signature, so the class table can hold their
// addresses in ClassSpec. A body such as edit_procedure only names its state type and its handler
// to the procedure template, which finds the window's state and passes it to the handler.
LRESULT CALLBACK button_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK static_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK edit_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK combo_box_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK list_box_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK up_down_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK trackbar_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK tab_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK progress_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace winplat::user::controls
