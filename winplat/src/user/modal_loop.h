// The one modal loop: dialogs, message boxes, and later property sheets and popup menus run in it.
// It disables the owner, shows the window and reads the thread's queue until the window's work is
// done, serving sent messages meanwhile. A guard on the machine's clock ends a run nobody answers
// and records it in ui.log.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace winplat::user {

struct ModalOutcome {
  INT_PTR result = 0;
  bool unanswered = false;  // ended by the guard
  bool quit = false;        // WM_QUIT arrived; it is posted again for the caller's loop
};

// What the step run once the window is shown may arrange: an end after a time (a rule's delay, a box's
// time-out), and a longer guard for it.
struct ModalPlan {
  std::optional<DWORD> end_after_ms;
  INT_PTR end_result = 0;
  DWORD guard_ms = 0;  // the guard waits at least this long
};
using ShownStep = std::function<void(ModalPlan&)>;

// What a run is about, for the guard's record.
struct ModalSubject {
  std::string kind = "dialog";  // dialog, messagebox, propertysheet, menu
  std::u16string caption;
  std::u16string text;
  std::u16string source;  // template "#<id>" or name
};

// Runs until `done` answers true (checked after each message), the window goes, or the guard ends it.
// `result` is read when done; `on_shown` runs once the window is shown, before the queue is read. A
// planned end is carried out with EndDialog.
ModalOutcome run_modal_loop(HWND window, HWND owner, const ModalSubject& subject, const std::function<bool()>& done,
                            const std::function<INT_PTR()>& result, const ShownStep& on_shown);
// A template dialog: until EndDialog. The observer is told of it, else the machine's rules may answer it;
// its end is recorded in ui.log.
ModalOutcome run_modal(HWND dlg, HWND owner);
// A dialog with its own subject and its own step once shown.
ModalOutcome run_modal(HWND dlg, HWND owner, const ModalSubject& subject, const ShownStep& on_shown);

// Simulated milliseconds a modal run may wait for an answer.
DWORD modal_guard_ms();

// Tells the process's dialog observer (SetDialogObserver) of a run; true when it takes it.
bool observe(HWND window, const ModalSubject& subject);

}  // namespace winplat::user
