// "ListBox": a list of items, one selected (or several with LBS_MULTIPLESEL). Programs select quietly;
// a user's click or arrow key sends LBN_SELCHANGE, and only when the list box has LBS_NOTIFY.
// Items are item-height rows from the top of the control.
#include <algorithm>

#include "user/controls/control_procedures.h"
#include "user/controls/item_list.h"

namespace winplat::user::controls {
namespace {

// Splits messages between items_message, selection_message and the input handlers. A
// single-selection list keeps its choice in current, while a multiple-selection list keeps a flag
// on each item and uses current for the focus. Clicks and keys reach user_pick, which changes the
// state and then notifies the parent; the LB_ messages change it silently. add, insert and erase
// also shift current, so that it stays on the same item.
constexpr int kItemHeight = 16;

struct ListState : ControlState {
  ItemList items;
  int current = -1;  // the selection, or in a multiple-selection list the item with the focus
  int top = 0;
  int item_height = kItemHeight;
};

bool multiple(HWND h) { return style_of(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// An owner-drawn list without LBS_HASSTRINGS has no texts: the lParam given for an item is kept as
// its data.
bool has_strings(HWND h) { return !(style_of(h) & LBS_OWNERDRAWFIXED) || (style_of(h) & LBS_HASSTRINGS); }

// Selection and double-click notices pass through here; the focus notices call command directly
// and do not depend on LBS_NOTIFY.
void tell(HWND h, WORD code) {
  if (style_of(h) & LBS_NOTIFY) command(h, code);
}

LRESULT set_current(ListState& s, WPARAM index) {
  // An index out of range, -1 included, clears the selection and returns LB_ERR, even when
  // clearing was the aim.
  s.current = s.items.valid(index) ? static_cast<int>(index) : -1;
  return s.current >= 0 ? s.current : LB_ERR;
}

LRESULT set_selected(ListState& s, WPARAM on, LPARAM index) {
  // An index of -1 sets or clears all items and leaves the focus item where it was.
  if (static_cast<int>(index) == -1) {
    for (int i = 0; i < s.items.count(); ++i) s.items.at(static_cast<WPARAM>(i)).selected = on != 0;
    return 0;
  }
  if (!s.items.valid(static_cast<WPARAM>(index))) return LB_ERR;
  s.items.at(static_cast<WPARAM>(index)).selected = on != 0;
  s.current = static_cast<int>(index);
  return 0;
}

LRESULT selected_items(const ListState& s, WPARAM capacity, LPARAM out) {
  auto* p = reinterpret_cast<int*>(out);
  int n = 0;
  // Stops when the buffer is full: with 1, 3 and 4 selected and a capacity of 2, it writes 1 and 3
  // and returns 2. A null buffer gives 0.
  for (int i = 0; i < s.items.count() && p && static_cast<WPARAM>(n) < capacity; ++i)
    if (s.items.at(static_cast<WPARAM>(i)).selected) p[n++] = i;
  return n;
}

LRESULT selected_count(const ListState& s) {
  int n = 0;
  for (int i = 0; i < s.items.count(); ++i) n += s.items.at(static_cast<WPARAM>(i)).selected;
  return n;
}

void user_pick(HWND h, ListState& s, int index) {
  if (!s.items.valid(static_cast<WPARAM>(index))) return;
  if (multiple(h)) {
    auto& item = s.items.at(static_cast<WPARAM>(index));
    // A pick in a multiple-selection list toggles the item, so even a repeated pick is a change
    // and is reported.
    item.selected = !item.selected;
    s.current = index;
    tell(h, LBN_SELCHANGE);
    return;
  }
  // Picking the item already selected changes nothing, so the parent is not told.
  if (index == s.current) return;
  s.current = index;
  tell(h, LBN_SELCHANGE);
}

// With top at 0 and 16-pixel rows, y = 40 gives row 2. A point below the last item gives an index
// past the end, which callers must check.
int row_at(const ListState& s, LPARAM point) { return s.top + GET_Y_LPARAM(point) / s.item_height; }

void key(HWND h, ListState& s, WPARAM vk) {
  int last = s.items.count() - 1;
  if (last < 0 || !enabled(h)) return;
  int at = s.current;
  switch (vk) {
    // With no current item, Down and Up both go to the first. At either end the index stays put,
    // and user_pick then sends nothing for a single-selection list.
    case VK_DOWN: at = at < 0 ? 0 : std::min(at + 1, last); break;
    case VK_UP: at = at < 0 ? 0 : std::max(at - 1, 0); break;
    case VK_HOME: at = 0; break;
    case VK_END: at = last; break;
    case VK_SPACE:
      if (multiple(h) && at >= 0) user_pick(h, s, at);
      return;
    default: return;
  }
  // In a multiple-selection list, arrows move only the focus; Space does the toggling.
  if (multiple(h)) s.current = at;
  else user_pick(h, s, at);
}

LRESULT add(HWND h, ListState& s, LPARAM text) {
  // Items without strings all have empty texts, which compare equal, so LBS_SORT leaves them in
  // order of arrival.
  int at = s.items.add(has_strings(h) ? item_text(text) : std::u16string_view(), style_of(h) & LBS_SORT);
  if (!has_strings(h)) s.items.at(static_cast<WPARAM>(at)).data = text;
  // An item placed at or before the current one pushes it down: current 2 with a new item at 1
  // becomes 3. A current of -1 is below any index and stays.
  if (s.current >= at) ++s.current;
  return at;
}

LRESULT insert(HWND h, ListState& s, WPARAM index, LPARAM text) {
  int at = s.items.insert(index, has_strings(h) ? item_text(text) : std::u16string_view());
  if (at < 0) return LB_ERR;
  if (!has_strings(h)) s.items.at(static_cast<WPARAM>(at)).data = text;
  if (s.current >= at) ++s.current;
  return at;
}

LRESULT erase(ListState& s, WPARAM index) {
  if (!s.items.erase(index)) return LB_ERR;
  int i = static_cast<int>(index);
  // Removing the current item leaves none current. Removing an earlier one moves it up: current 3
  // after erasing 1 becomes 2.
  if (i == s.current) s.current = -1;
  else if (i < s.current) --s.current;
  return s.items.count();
}

LRESULT item_rect(HWND h, const ListState& s, WPARAM index, LPARAM out) {
  auto* r = reinterpret_cast<RECT*>(out);
  if (!r || !s.items.valid(index)) return LB_ERR;
  RECT client{};
  GetClientRect(h, &client);
  // Index 3 with top at 0 and 16-pixel rows spans 48 to 64. The rectangle is not cut to the client
  // area, so it may lie below it.
  LONG top = (static_cast<LONG>(index) - s.top) * s.item_height;
  *r = RECT{0, top, client.right, top + s.item_height};
  return TRUE;
}

LRESULT items_message(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LB_ADDSTRING: return add(h, s, lp);
    case LB_INSERTSTRING: return insert(h, s, wp, lp);
    case LB_DELETESTRING: return erase(s, wp);
    case LB_RESETCONTENT:
      s.items.clear();
      s.current = -1;
      s.top = 0;
      return 0;
    case LB_GETCOUNT: return s.items.count();
    case LB_GETTEXT:
      if (!s.items.valid(wp) || !lp) return LB_ERR;
      // LB_GETTEXT carries no buffer size, so the whole text and its terminator are written; the
      // caller must have made room for LB_GETTEXTLEN plus one.
      return copy_text(s.items.at(wp).text, s.items.at(wp).text.size() + 1, lp);
    case LB_GETTEXTLEN: return s.items.valid(wp) ? static_cast<LRESULT>(s.items.at(wp).text.size()) : LB_ERR;
    case LB_SETITEMDATA:
      if (!s.items.valid(wp)) return LB_ERR;
      s.items.at(wp).data = lp;
      return TRUE;
    case LB_GETITEMDATA: return s.items.valid(wp) ? s.items.at(wp).data : LB_ERR;
    // The -1 that find returns for no match is also LB_ERR, so it passes through unchanged.
    case LB_FINDSTRING: return s.items.find(wp, item_text(lp), false);
    case LB_FINDSTRINGEXACT: return s.items.find(wp, item_text(lp), true);
    default: return LB_ERR;
  }
}

LRESULT selection_message(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LB_SETCURSEL: return multiple(h) ? LB_ERR : set_current(s, wp);
    // A multiple-selection list with no focus item answers 0, not LB_ERR.
    case LB_GETCURSEL: return s.current >= 0 ? s.current : multiple(h) ? 0 : LB_ERR;
    case LB_SELECTSTRING: {
      if (multiple(h)) return LB_ERR;
      int at = s.items.find(wp, item_text(lp), false);
      return at < 0 ? LB_ERR : set_current(s, static_cast<WPARAM>(at));
    }
    case LB_SETSEL: return multiple(h) ? set_selected(s, wp, lp) : LB_ERR;
    case LB_GETSEL:
      if (!s.items.valid(wp)) return LB_ERR;
      return multiple(h) ? s.items.at(wp).selected : static_cast<int>(wp) == s.current;
    case LB_GETSELCOUNT: return multiple(h) ? selected_count(s) : LB_ERR;
    case LB_GETSELITEMS: return multiple(h) ? selected_items(s, wp, lp) : LB_ERR;
    default: return LB_ERR;
  }
}

LRESULT handle(HWND h, ListState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // These labels must match the cases in items_message: one listed only here would get LB_ERR,
    // and one listed only there would go to DefWindowProcW.
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT: case LB_GETCOUNT:
    case LB_GETTEXT: case LB_GETTEXTLEN: case LB_SETITEMDATA: case LB_GETITEMDATA: case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return items_message(h, s, msg, wp, lp);
    case LB_SETCURSEL: case LB_GETCURSEL: case LB_SELECTSTRING: case LB_SETSEL: case LB_GETSEL:
    case LB_GETSELCOUNT: case LB_GETSELITEMS:
      return selection_message(h, s, msg, wp, lp);
    case LB_GETTOPINDEX: return s.top;
    case LB_GETITEMRECT: return item_rect(h, s, wp, lp);
    case LB_GETITEMHEIGHT: return s.item_height;
    case LB_SETITEMHEIGHT:
      // Keeping the height between 1 and 255 also keeps row_at from dividing by zero.
      if (lp <= 0 || lp > 255) return LB_ERR;
      s.item_height = static_cast<int>(lp);
      return 0;
    case WM_LBUTTONDOWN:
      if (!enabled(h)) return 0;
      // Focus is taken before the pick, so the parent gets LBN_SETFOCUS ahead of LBN_SELCHANGE.
      if (GetFocus() != h) SetFocus(h);
      user_pick(h, s, row_at(s, lp));
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double-click below the last item is ignored.
      if (enabled(h) && s.items.valid(static_cast<WPARAM>(row_at(s, lp)))) tell(h, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: key(h, s, wp); return 0;
    case WM_SETFOCUS: command(h, LBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: command(h, LBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK list_box_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<ListState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
