// Making a dialog window from a template already read (a module's, or one built in memory).
#pragma once
#include <windows.h>

#include <string>

#include "user/dialog_template.h"

namespace winplat::user {

// The dialog base units of a template: its font's average character width and height in pixels.
SIZE dialog_base_units(const DialogTemplate& t);
// A size in the dialog units of `from` as dialog units of `to`, so that both cover the same pixels.
SIZE convert_dialog_units(SIZE units, const DialogTemplate& from, const DialogTemplate& to);

// The dialog, hidden while WM_INITDIALOG runs and shown after it when the template says WS_VISIBLE
// (a modal one is shown by its loop); NULL with the last error set.
HWND create_dialog(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                   std::u16string source, bool modal);

}  // namespace winplat::user
