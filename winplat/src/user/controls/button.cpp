// "Button": push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
// Only a click (mouse or space bar) or BM_CLICK tells the parent; BM_SETCHECK changes the state quietly.
// An owner-drawn button's parent draws it on WM_DRAWITEM, onto a surface the button keeps.
#include "user/controls/control_procedures.h"
#include "user/controls/control_surface.h"

namespace winplat::user::controls {
namespace {

struct ButtonState : ControlState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool pressing = false;  // the mouse button or the space bar went down on the button
};

DWORD kind(HWND h) { return style_of(h) & BS_TYPEMASK; }

bool is_radio(DWORD k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

bool is_checkable(DWORD k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE || is_radio(k);
}

bool is_three_state(DWORD k) { return k == BS_3STATE || k == BS_AUTO3STATE; }

void send_draw_item(HWND h, const ButtonState& s, UINT action, HDC dc) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(id_of(h));
  dis.itemAction = action;
  dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | (enabled(h) ? 0 : ODS_DISABLED);
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  if (HWND parent = parent_of(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The whole button on a fresh surface, or a change of state drawn over what it shows.
void draw_item(HWND h, const ButtonState& s, UINT action) {
  if (kind(h) != BS_OWNERDRAW) return;
  DWORD error = GetLastError();
  HDC dc = action == ODA_DRAWENTIRE ? begin_surface(h) : resume_surface(h);
  send_draw_item(h, s, action, dc);
  if (dc) publish_surface(h);
  SetLastError(error);
}

void set_pushed(HWND h, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  draw_item(h, s, ODA_SELECT);
}

// The auto radio buttons of this button's group: from the nearest sibling at or before it that starts
// a group (WS_GROUP) up to the next one that does.
void uncheck_group(HWND h) {
  HWND first = h;
  while (!(style_of(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (style_of(w) & WS_GROUP)) break;
    if (w != h && (style_of(w) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void clicked(HWND h, ButtonState& s) {
  switch (kind(h)) {
    case BS_AUTOCHECKBOX:
      s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTO3STATE:
      s.check = (s.check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      s.check = BST_CHECKED;
      uncheck_group(h);
      break;
    case BS_GROUPBOX:
      return;
    default:
      break;
  }
  command(h, BN_CLICKED);
}

void press(HWND h, ButtonState& s) {
  if (!enabled(h) || kind(h) == BS_GROUPBOX) return;
  s.pressing = true;
  set_pushed(h, s, true);
  if (GetFocus() != h) SetFocus(h);
}

void release(HWND h, ButtonState& s) {
  if (!s.pressing) return;
  s.pressing = false;
  set_pushed(h, s, false);
  clicked(h, s);
}

void focus_changed(HWND h, ButtonState& s, bool focused) {
  s.focused = focused;
  if (!focused) {
    s.pressing = false;
    set_pushed(h, s, false);
  }
  draw_item(h, s, ODA_FOCUS);
  if (style_of(h) & BS_NOTIFY) command(h, focused ? BN_SETFOCUS : BN_KILLFOCUS);
}

LRESULT dialog_code(HWND h) {
  DWORD k = kind(h);
  if (k == BS_GROUPBOX) return DLGC_STATIC;
  if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (k == BS_PUSHBUTTON || k == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  return DLGC_BUTTON;
}

LRESULT set_check(HWND h, ButtonState& s, WPARAM state) {
  DWORD k = kind(h);
  if (!is_checkable(k)) return 0;
  if (state == BST_INDETERMINATE && !is_three_state(k)) state = BST_CHECKED;
  s.check = state > BST_INDETERMINATE ? BST_CHECKED : state;
  return 0;
}

LRESULT handle(HWND h, ButtonState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case BM_GETCHECK:
      return is_checkable(kind(h)) ? static_cast<LRESULT>(s.check) : BST_UNCHECKED;
    case BM_SETCHECK:
      return set_check(h, s, wp);
    case BM_GETSTATE:
      return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      set_pushed(h, s, wp != 0);
      return 0;
    case BM_SETSTYLE:
      SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG>((style_of(h) & 0xFFFF0000u) | LOWORD(wp)));
      return 0;
    case BM_CLICK:
      if (!enabled(h)) return 0;
      SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      press(h, s);
      return 0;
    case WM_LBUTTONUP:
      release(h, s);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && !s.pressing) press(h, s);
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE) release(h, s);
      return 0;
    case WM_SETFOCUS:
      focus_changed(h, s, true);
      return 0;
    case WM_KILLFOCUS:
      focus_changed(h, s, false);
      return 0;
    case WM_PAINT:
      draw_item(h, s, ODA_DRAWENTIRE);
      return 0;
    case WM_GETDLGCODE:
      return dialog_code(h);
    case WM_CREATE:
      if (kind(h) == BS_OWNERDRAW) keep_surface(h);
      return 0;
    case WM_NCDESTROY:
      drop_surface(h);
      return DefWindowProcW(h, msg, wp, lp);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK button_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<ButtonState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
