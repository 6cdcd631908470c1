// "ComboBox": a selection field over a list that drops down. Programs set the selection quietly; only
// the user's choice (a click in the dropped list, the arrow keys) sends CBN_SELCHANGE. An out-of-range
// CB_SETCURSEL leaves no selection. The dropped list lies below the field in the control's own
// coordinates: the field is the selection-field height, then one item height per item.
#include <algorithm>

#include "user/controls/control_procedures.h"
#include "user/controls/item_list.h"

namespace winplat::user::controls {
namespace {

constexpr int kItemHeight = 16;
constexpr int kFieldHeight = kItemHeight + 6;
constexpr int kPageItems = 8;

struct ComboState : ControlState {
  ItemList items;
  int current = -1;
  bool dropped = false;
  bool pressing = false;
  int item_height = kItemHeight;
  int field_height = kFieldHeight;
  int dropped_width = 0;
};

DWORD kind(HWND h) { return style_of(h) & 0x3; }

bool has_strings(HWND h) {
  DWORD s = style_of(h);
  return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}

void show_current(HWND h, const ComboState& s) {
  set_own_text(h, s.current >= 0 ? std::u16string_view(s.items.at(s.current).text) : std::u16string_view());
}

LRESULT set_current(HWND h, ComboState& s, WPARAM index) {
  s.current = s.items.valid(index) ? static_cast<int>(index) : -1;
  show_current(h, s);
  return s.current >= 0 ? s.current : CB_ERR;
}

// The parent may destroy the control from any notification: the state is not touched after one
// unless the window is still there.
void drop(HWND h, ComboState& s, bool open) {
  if (s.dropped == open || kind(h) == CBS_SIMPLE) return;
  if (open) command(h, CBN_DROPDOWN);
  if (!IsWindow(h)) return;
  s.dropped = open;
  if (!open) command(h, CBN_CLOSEUP);
}

// The user chose `index`: the selection changes, and the parent hears of it when it did.
void user_select(HWND h, ComboState& s, int index) {
  if (!s.items.valid(static_cast<WPARAM>(index)) || index == s.current) return;
  set_current(h, s, static_cast<WPARAM>(index));
  command(h, CBN_SELCHANGE);
}

void close_list(HWND h, ComboState& s, bool accept) {
  if (!s.dropped) return;
  command(h, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (IsWindow(h)) drop(h, s, false);
}

void mouse_down(HWND h, ComboState& s, LPARAM lp) {
  if (!enabled(h)) return;
  if (GetFocus() != h) SetFocus(h);
  int y = GET_Y_LPARAM(lp);
  if (!s.dropped) {
    drop(h, s, true);
    return;
  }
  if (y < s.field_height) {
    close_list(h, s, false);
    return;
  }
  s.pressing = true;
}

void mouse_up(HWND h, ComboState& s, LPARAM lp) {
  if (!s.pressing) return;
  s.pressing = false;
  int index = (GET_Y_LPARAM(lp) - s.field_height) / s.item_height;
  if (!s.items.valid(static_cast<WPARAM>(index))) return;
  user_select(h, s, index);
  if (IsWindow(h)) close_list(h, s, true);
}

void key(HWND h, ComboState& s, WPARAM vk) {
  if (!enabled(h)) return;
  int last = s.items.count() - 1;
  int at = s.current;
  switch (vk) {
    case VK_DOWN: case VK_RIGHT: at = at < 0 ? 0 : std::min(at + 1, last); break;
    case VK_UP: case VK_LEFT: at = at < 0 ? 0 : std::max(at - 1, 0); break;
    case VK_HOME: at = 0; break;
    case VK_END: at = last; break;
    case VK_NEXT: at = std::min(std::max(at, 0) + kPageItems, last); break;
    case VK_PRIOR: at = std::max(at - kPageItems, 0); break;
    case VK_F4:
      if (s.dropped) close_list(h, s, true); else drop(h, s, true);
      return;
    case VK_RETURN: close_list(h, s, true); return;
    case VK_ESCAPE: close_list(h, s, false); return;
    default: return;
  }
  if (last >= 0) user_select(h, s, at);
}

void edited(HWND h, ComboState& s, char16_t c) {
  if (kind(h) == CBS_DROPDOWNLIST || !enabled(h)) return;
  std::u16string text = text_of(h);
  if (c == VK_BACK) {
    if (text.empty()) return;
    text.pop_back();
  } else if (c >= 0x20) {
    text.push_back(c);
  } else {
    return;
  }
  command(h, CBN_EDITUPDATE);
  set_own_text(h, text);
  s.current = -1;
  command(h, CBN_EDITCHANGE);
}

LRESULT add(HWND h, ComboState& s, LPARAM text, bool sorted) {
  int at = s.items.add(has_strings(h) ? item_text(text) : std::u16string_view(), sorted);
  if (!has_strings(h)) s.items.at(at).data = text;
  if (s.current >= at) ++s.current;
  return at;
}

LRESULT insert(HWND h, ComboState& s, WPARAM index, LPARAM text) {
  int at = s.items.insert(index, has_strings(h) ? item_text(text) : std::u16string_view());
  if (at < 0) return CB_ERR;
  if (!has_strings(h)) s.items.at(at).data = text;
  if (s.current >= at) ++s.current;
  return at;
}

LRESULT erase(HWND h, ComboState& s, WPARAM index) {
  if (!s.items.erase(index)) return CB_ERR;
  int i = static_cast<int>(index);
  if (i == s.current) set_current(h, s, static_cast<WPARAM>(-1));
  else if (i < s.current) --s.current;
  return s.items.count();
}

LRESULT item_height(const ComboState& s, WPARAM which) {
  return static_cast<int>(which) == -1 ? s.field_height : s.item_height;
}

LRESULT set_item_height(ComboState& s, WPARAM which, LPARAM height) {
  if (height <= 0 || height > 255) return CB_ERR;
  (static_cast<int>(which) == -1 ? s.field_height : s.item_height) = static_cast<int>(height);
  return 0;
}

LRESULT dropped_rect(HWND h, const ComboState& s, LPARAM out) {
  auto* r = reinterpret_cast<RECT*>(out);
  if (!r) return CB_ERR;
  RECT w{};
  GetWindowRect(h, &w);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  int width = std::max<int>(s.dropped_width, w.right - w.left);
  *r = RECT{origin.x, origin.y, origin.x + width, origin.y + s.field_height + s.item_height * s.items.count()};
  return TRUE;
}

LRESULT items_message(HWND h, ComboState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case CB_ADDSTRING: return add(h, s, lp, style_of(h) & CBS_SORT);
    case CB_INSERTSTRING: return insert(h, s, wp, lp);
    case CB_DELETESTRING: return erase(h, s, wp);
    case CB_GETCOUNT: return s.items.count();
    case CB_RESETCONTENT:
      s.items.clear();
      set_current(h, s, static_cast<WPARAM>(-1));
      return CB_OKAY;
    case CB_GETLBTEXT:
      if (!s.items.valid(wp) || !lp) return CB_ERR;
      return copy_text(s.items.at(wp).text, s.items.at(wp).text.size() + 1, lp);
    case CB_GETLBTEXTLEN: return s.items.valid(wp) ? static_cast<LRESULT>(s.items.at(wp).text.size()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!s.items.valid(wp)) return CB_ERR;
      s.items.at(wp).data = lp;
      return TRUE;
    case CB_GETITEMDATA: return s.items.valid(wp) ? s.items.at(wp).data : CB_ERR;
    case CB_FINDSTRING: return s.items.find(wp, item_text(lp), false);
    case CB_FINDSTRINGEXACT: return s.items.find(wp, item_text(lp), true);
    case CB_SELECTSTRING: {
      int at = s.items.find(wp, item_text(lp), false);
      return at < 0 ? CB_ERR : set_current(h, s, static_cast<WPARAM>(at));
    }
    default: return CB_ERR;
  }
}

LRESULT handle(HWND h, ComboState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case CB_ADDSTRING: case CB_INSERTSTRING: case CB_DELETESTRING: case CB_GETCOUNT: case CB_RESETCONTENT:
    case CB_GETLBTEXT: case CB_GETLBTEXTLEN: case CB_SETITEMDATA: case CB_GETITEMDATA: case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: case CB_SELECTSTRING:
      return items_message(h, s, msg, wp, lp);
    case CB_GETCURSEL: return s.current >= 0 ? s.current : CB_ERR;
    case CB_SETCURSEL: return set_current(h, s, wp);
    case CB_SHOWDROPDOWN:
      drop(h, s, wp != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped;
    case CB_GETDROPPEDCONTROLRECT: return dropped_rect(h, s, lp);
    case CB_GETITEMHEIGHT: return item_height(s, wp);
    case CB_SETITEMHEIGHT: return set_item_height(s, wp, lp);
    case CB_GETDROPPEDWIDTH: return s.dropped_width;
    case CB_SETDROPPEDWIDTH:
      s.dropped_width = std::max(0, static_cast<int>(wp));
      return s.dropped_width;
    case WM_LBUTTONDOWN: mouse_down(h, s, lp); return 0;
    case WM_LBUTTONUP: mouse_up(h, s, lp); return 0;
    case WM_KEYDOWN: key(h, s, wp); return 0;
    case WM_CHAR: edited(h, s, static_cast<char16_t>(wp)); return 0;
    case WM_SETFOCUS: command(h, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS:
      close_list(h, s, false);
      if (IsWindow(h)) command(h, CBN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK combo_box_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<ComboState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
