// Modal dialogs and message boxes as the machine's scripted user and the tests see them. Not part of
// the Windows API.
//
// Every modal run (DialogBoxParamW, MessageBoxW) is listed while it is open. An observer set here is
// told of each one on the dialog's own thread when it is shown; one that takes it answers it itself
// (through the dialog's controls or EndDialog), otherwise a message box goes to the machine's rules
// file as before. A run nobody answers within the guard (simulated milliseconds, 60000 unless set) is
// recorded in ui.log with by=unanswered and ends: DialogBoxParamW answers -1 with ERROR_TIMEOUT, a
// message box its default button. The tests' machine fixture fails a test that leaves such a record.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace winplat {

struct ShownDialog {
  HWND hwnd = nullptr;
  DWORD tid = 0;
  std::string kind;  // dialog, messagebox, menu (a popup menu: WM_COMMAND with an item's id picks it)
  std::u16string caption;
  std::u16string text;    // a message box's text; a template dialog's static texts; a menu's items
  std::u16string source;  // a template dialog's template: "#<id>" or its name
};

// true: the observer answers this one.
using DialogObserver = std::function<bool(const ShownDialog&)>;
WINPLAT_EXPORT void SetDialogObserver(DialogObserver observer);
// 0 puts back the default.
WINPLAT_EXPORT void SetDialogGuard(DWORD simulated_ms);
// The modal runs open in this process, oldest first.
WINPLAT_EXPORT std::vector<ShownDialog> OpenModalDialogs();

// An item of a dialog template, as the module holds it.
struct DialogItem {
  DWORD id = 0;
  std::u16string cls;   // the class; a template's ordinal by its name (Button, Edit, Static, ...)
  std::u16string text;  // "#<n>" for an ordinal (an icon's resource id)
  DWORD style = 0;
};
// The items of the module's RT_DIALOG template, in template order; empty with the last error set when
// the module has no such template or its bytes do not hold one.
WINPLAT_EXPORT std::vector<DialogItem> DialogTemplateItems(HMODULE module, LPCWSTR name);

}  // namespace winplat
