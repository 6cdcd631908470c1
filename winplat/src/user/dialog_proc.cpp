// The dialog class's procedure: the dialog's own procedure first, then what every dialog does (focus
// among its items, the default button, closing as Cancel, its font).
#include <cstring>
#include <string>

#include <wingdi.h>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/dialog_state.h"
#include "user/user_state.h"

namespace winplat::user {

// For callers that already hold the dispatcher lock; the shared pointer keeps the state alive
// after the lock is released.
std::shared_ptr<DialogState> dialog_of(HWND h, DispatcherLock& lock) {
  auto w = find_window(h, lock);
  return w ? w->dialog : nullptr;
}

std::shared_ptr<DialogState> dialog_of(HWND h) {
  auto lock = kernel::lock_dispatcher();
  return dialog_of(h, lock);
}

DialogSetup*& pending_dialog() {
  // Per thread, because WM_NCCREATE arrives on the thread that is creating the window, inside its
  // CreateWindowExW call. Handed out by reference so that create_dialog can set it and
  // attach_setup clear it.
  thread_local DialogSetup* setup = nullptr;
  return setup;
}

namespace {

constexpr WPARAM kBnClicked = 0;
constexpr LRESULT kDlgcHasSetSel = 0x0008;
constexpr UINT kEmSetSel = 0x00B1;

bool tab_stop(const Window& w) {
  return (w.style & WS_TABSTOP) && (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED);
}

bool usable(const Window& w) { return (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED); }

// The items in order, and where `from` is among them (npos: not there).
std::vector<std::shared_ptr<Window>> items(HWND dlg, HWND from, size_t& at, DispatcherLock& lock) {
  std::vector<std::shared_ptr<Window>> out;
  at = std::string::npos;
  auto d = find_window(dlg, lock);
  if (!d) return out;
  for (HWND c : d->children)
    if (auto w = find_window(c, lock)) {
      if (c == from) at = out.size();
      out.push_back(w);
    }
  return out;
}

// The next item after `at` (or before it) that passes `ok`, wrapping, `at` itself last.
HWND step(const std::vector<std::shared_ptr<Window>>& list, size_t at, bool previous, bool (*ok)(const Window&)) {
  const size_t n = list.size();
  if (!n) return nullptr;
  // With no start, the search begins just outside the list: forward tries item 0 first, backward
  // item n - 1.
  if (at == std::string::npos) at = previous ? 0 : n - 1;
  for (size_t k = 1; k <= n; ++k) {
    // Of 4 items with `at` 1, backward visits 0, 3, 2 and then 1: adding n keeps the unsigned
    // subtraction from wrapping, and k = n comes back to the start.
    size_t i = previous ? (at + n - k % n) % n : (at + k) % n;
    if (ok(*list[i])) return list[i]->handle;
  }
  return nullptr;
}

HWND next_group_item(HWND dlg, HWND from, bool previous) {
  auto lock = kernel::lock_dispatcher();
  size_t at = 0;
  auto list = items(dlg, from, at, lock);
  // A start that is not among the items has no group, so the whole list is searched.
  if (at == std::string::npos) return step(list, at, previous, &usable);
  // The group runs from the WS_GROUP item at or before `from` to the item before the next WS_GROUP.
  size_t first = at;
  while (first > 0 && !(list[first]->style & WS_GROUP)) --first;
  // Begins after `from`, whose own WS_GROUP must not end the group. With WS_GROUP on items 0 and 3
  // and `from` at 1, the group is items 0 to 2.
  size_t end = at + 1;
  while (end < list.size() && !(list[end]->style & WS_GROUP)) ++end;
  std::vector<std::shared_ptr<Window>> group(list.begin() + static_cast<std::ptrdiff_t>(first),
                                             list.begin() + static_cast<std::ptrdiff_t>(end));
  return step(group, at - first, previous, &usable);
}

// Focus to h; an edit that wants it gets its whole text selected, as dialog navigation does.
void focus_item(HWND dlg, HWND h) {
  if (!h) return;
  SetFocus(h);
  if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & kDlgcHasSetSel) SendMessageW(h, kEmSetSel, 0, -1);
  // Remembered for WM_SETFOCUS, which gives the focus back to this item; looked up after the calls
  // above because their handlers may have destroyed the dialog.
  if (auto ds = dialog_of(dlg)) ds->last_focus = h;
}

LRESULT next_control(HWND dlg, WPARAM wp, LPARAM lp) {
  // A nonzero low word says that wp is the control itself; otherwise wp is the direction, nonzero
  // for backward from the current focus.
  if (LOWORD(lp)) {
    focus_item(dlg, reinterpret_cast<HWND>(wp));
  } else {
    focus_item(dlg, next_tab_item(dlg, GetFocus(), wp != 0));
  }
  return 0;
}

// Messages whose answer is the dialog procedure's own result rather than DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
  return msg == WM_INITDIALOG || (msg >= 0x0132 && msg <= 0x0138) || msg == 0x0039 || msg == 0x002E ||
         msg == 0x002F || msg == 0x0037;
}

void attach_setup(HWND h) {
  DialogSetup* setup = pending_dialog();
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w || w->dialog) return;
  // With no setup pending, as when a program creates a window of the dialog class directly, it
  // gets a fresh state and no procedure yet.
  w->dialog = setup ? setup->state : std::make_shared<DialogState>();
  // A class with too few extra bytes has no room for the procedure, and writing it would run past
  // the end.
  if (setup && w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR)) {
    auto proc = reinterpret_cast<LONG_PTR>(setup->proc);
    std::memcpy(w->extra.data() + DWLP_DLGPROC, &proc, sizeof proc);
  }
  // Cleared as soon as it is used, so that another dialog window created before this
  // CreateWindowExW returns does not share this state.
  pending_dialog() = nullptr;
}

LRESULT dialog_default(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      // Posted, so the dialog procedure sees an ordinary Cancel click after WM_CLOSE has returned;
      // the window is not destroyed here.
      PostMessageW(h, WM_COMMAND, MAKELONG(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
      return 0;
    case WM_NEXTDLGCTL:
      return next_control(h, wp, lp);
    case WM_SETFOCUS: {
      auto ds = dialog_of(h);
      // The control that had the focus last, unless it has since been hidden or disabled.
      HWND last = ds ? ds->last_focus : nullptr;
      bool usable = last && IsWindow(last) && IsWindowVisible(last) && IsWindowEnabled(last);
      HWND to = usable ? last : next_tab_item(h, nullptr, false);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_SETFONT:
      if (auto ds = dialog_of(h)) ds->font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT: {
      auto ds = dialog_of(h);
      return ds ? reinterpret_cast<LRESULT>(ds->font) : 0;
    }
    case DM_GETDEFID: {
      auto ds = dialog_of(h);
      // 0 lacks DC_HASDEFID in its high word, which makes Enter fall back to IDOK.
      return ds && ds->default_id ? MAKELONG(ds->default_id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      if (auto ds = dialog_of(h)) ds->default_id = static_cast<WORD>(wp);
      return TRUE;
    case WM_NCDESTROY: {
      auto ds = dialog_of(h);
      if (ds && ds->own_font) DeleteObject(ds->font);
      if (ds) ds->own_font = false;
      return DefWindowProcW(h, msg, wp, lp);
    }
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

HWND next_tab_item(HWND dlg, HWND from, bool previous) {
  auto lock = kernel::lock_dispatcher();
  size_t at = 0;
  auto list = items(dlg, from, at, lock);
  return step(list, at, previous, &tab_stop);
}

}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("DefDlgProcW", 0, [&]() -> LRESULT {
    // Must come before the procedure is read, since this is what stores it; the dialog procedure
    // then sees WM_NCCREATE too.
    if (Msg == WM_NCCREATE) u::attach_setup(hDlg);
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc && u::dialog_of(hDlg)) {
      INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
      if (Msg == WM_NCCREATE) return TRUE;
      // The procedure's return only says whether it handled the message; the answer itself is read
      // from DWLP_MSGRESULT, except where answers_directly says that the return is the answer.
      if (handled) return u::answers_directly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
      // create_dialog then leaves the focus where the procedure put it.
      if (Msg == WM_INITDIALOG) return 0;
    }
    if (Msg == WM_NCCREATE) return TRUE;
    return u::dialog_default(hDlg, Msg, wParam, lParam);
  });
}

WINBASEAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  return winplat::edge::call("EndDialog", FALSE, [&]() -> BOOL {
    auto lock = winplat::kernel::lock_dispatcher();
    auto w = u::find_window(hDlg, lock);
    if (!w || !w->dialog) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    // Only a mark: the window stays until modal_from, back from run_modal, destroys it.
    w->dialog->ended = true;
    w->dialog->result = nResult;
    // Wakes the modal loop, which may be waiting in another thread.
    if (auto q = u::find_queue(w->tid, lock)) {
      q->poked = true;
      q->satisfy_waiters(lock);
    }
    return TRUE;
  });
}

WINBASEAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return winplat::edge::call("GetNextDlgTabItem", nullptr, [&]() -> HWND {
    if (!IsWindow(hDlg)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    return u::next_tab_item(hDlg, hCtl, bPrevious != FALSE);
  });
}

WINBASEAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  return winplat::edge::call("GetNextDlgGroupItem", nullptr, [&]() -> HWND {
    if (!IsWindow(hDlg)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    return u::next_group_item(hDlg, hCtl, bPrevious != FALSE);
  });
}

WINBASEAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  return winplat::edge::call("MapDialogRect", FALSE, [&]() -> BOOL {
    auto ds = u::dialog_of(hDlg);
    if (!ds) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!lpRect) return u::fail(ERROR_INVALID_PARAMETER);
    // v * cx / 4 rounded, with both parts doubled so that 4 is the half to add: 3 units on a base
    // width of 6 give (36 + 4) / 8 = 5.
    auto x = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * ds->base.cx * 2 + 4) / 8); };
    auto y = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * ds->base.cy * 2 + 8) / 16); };
    *lpRect = {x(lpRect->left), y(lpRect->top), x(lpRect->right), y(lpRect->bottom)};
    return TRUE;
  });
}

WINBASEAPI LONG WINAPI GetDialogBaseUnits(void) {
  return winplat::edge::always("GetDialogBaseUnits", 0, [&]() -> LONG { return MAKELONG(8, 16); });
}
