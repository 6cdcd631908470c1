// "SysTabControl32": a row of tabs, one current. TCM_SETCURSEL changes it quietly; a user's click or
// arrow key asks the parent first (TCN_SELCHANGING, which may refuse) and then tells it (TCN_SELCHANGE).
// Tabs sit side by side from the left, kTabHeight high, each as wide as its text in fixed cells
// (two for a full-width character).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "user/controls/control_procedures.h"
#include "user/controls/item_list.h"

namespace winplat::user::controls {
namespace {

// Keeps the tabs in a vector and the current one as an index into it, -1 when there is none. No
// positions are stored: tab_rect adds up widths from the captions on each call, and hit tests a
// point against those rectangles. insert and erase shift the index so that it follows its tab.
// Clicks and arrow keys meet in user_select, which notifies the parent; the TCM_ messages change
// the state without doing so.
constexpr int kTabHeight = 20;
constexpr int kCharWidth = 7;
constexpr int kPadding = 12;
constexpr int kMinWidth = 40;

struct Tab {
  std::u16string text;
  int image = -1;
  LPARAM param = 0;
};

struct TabState : ControlState {
  std::vector<Tab> tabs;
  int current = -1;
};

int count(const TabState& s) { return static_cast<int>(s.tabs.size()); }
// The cast turns a -1 sent as WPARAM back into a negative number, so it is refused like an index
// past the end.
bool valid(const TabState& s, WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count(s); }

// Cells of a caption: a full-width character (kana, kanji, full-width forms) takes two.
int text_cells(std::u16string_view text) {
  int cells = 0;
  // The first range stops before the surrogates, which count one each, so a surrogate pair still
  // comes to two cells.
  for (char16_t c : text) cells += (c >= 0x1100 && c < 0xD800) || (c >= 0xF900 && c < 0xFF61) ? 2 : 1;
  return cells;
}

// index must name an existing tab, as nothing else ends the loop. Captions of 2 and 8 narrow
// characters give 12 + 14 = 26, raised to 40, and 12 + 56 = 68, so the second tab spans 40 to 108.
RECT tab_rect(const TabState& s, int index) {
  int left = 0;
  for (int i = 0;; ++i) {
    int width = std::max(kMinWidth, kPadding + kCharWidth * text_cells(s.tabs[static_cast<size_t>(i)].text));
    if (i == index) return RECT{left, 0, left + width, kTabHeight};
    left += width;
  }
}

int hit(const TabState& s, POINT p) {
  for (int i = 0; i < count(s); ++i) {
    RECT r = tab_rect(s, i);
    // The right and bottom edges are excluded, so a point on the border of two tabs belongs to the
    // right one alone.
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
  }
  return -1;
}

// Fields outside the mask keep their value: the defaults of Tab for an insert, the earlier
// contents for TCM_SETITEMW.
void fill(Tab& t, const TCITEMW& item) {
  if (item.mask & TCIF_TEXT) t.text = item_text(reinterpret_cast<LPARAM>(item.pszText));
  if (item.mask & TCIF_IMAGE) t.image = item.iImage;
  if (item.mask & TCIF_PARAM) t.param = item.lParam;
}

LRESULT insert(TabState& s, WPARAM index, LPARAM lp) {
  auto* item = reinterpret_cast<const TCITEMW*>(lp);
  if (!item || static_cast<int>(index) < 0) return -1;
  int at = std::min(static_cast<int>(index), count(s));
  Tab t;
  fill(t, *item);
  s.tabs.insert(s.tabs.begin() + at, std::move(t));
  // With no tab current, tab 0 becomes so. Otherwise a tab put at or before the current one pushes
  // it right: with current 2, an insert at 2 makes it 3, still the same tab.
  if (s.current < 0) s.current = 0;
  else if (at <= s.current) ++s.current;
  return at;
}

LRESULT get_item(const TabState& s, WPARAM index, LPARAM lp) {
  auto* item = reinterpret_cast<TCITEMW*>(lp);
  if (!item || !valid(s, index)) return FALSE;
  const Tab& t = s.tabs[index];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
    copy_text(t.text, static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
  if (item->mask & TCIF_IMAGE) item->iImage = t.image;
  if (item->mask & TCIF_PARAM) item->lParam = t.param;
  return TRUE;
}

LRESULT erase(TabState& s, WPARAM index) {
  if (!valid(s, index)) return FALSE;
  int i = static_cast<int>(index);
  s.tabs.erase(s.tabs.begin() + i);
  // Deleting the current tab leaves none current instead of picking a neighbour; deleting one
  // before it moves the index down by one.
  if (i == s.current) s.current = -1;
  else if (i < s.current) --s.current;
  return TRUE;
}

void user_select(HWND h, TabState& s, int index) {
  if (!valid(s, static_cast<WPARAM>(index)) || index == s.current || !enabled(h)) return;
  NMHDR hdr{};
  // The parent may destroy the control while handling the message, hence the IsWindow test before
  // s is written. current changes between the two notifications, so TCM_GETCURSEL gives the old
  // tab in the first and the new one in the second.
  if (notify(h, hdr, TCN_SELCHANGING) || !IsWindow(h)) return;
  s.current = index;
  notify(h, hdr, TCN_SELCHANGE);
}

LRESULT adjust(HWND, BOOL larger, LPARAM lp) {
  auto* r = reinterpret_cast<RECT*>(lp);
  if (!r) return 0;
  // Not larger turns a window rectangle into the page area below the tabs: {0, 0, 200, 100}
  // becomes {2, 22, 198, 98}. larger flips the sign and undoes exactly that.
  int d = larger ? -1 : 1;
  r->left += 2 * d, r->right -= 2 * d, r->bottom -= 2 * d, r->top += (kTabHeight + 2) * d;
  return 0;
}

LRESULT handle(HWND h, TabState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TCM_INSERTITEMW: return insert(s, wp, lp);
    case TCM_GETITEMW: return get_item(s, wp, lp);
    case TCM_SETITEMW:
      if (!lp || !valid(s, wp)) return FALSE;
      fill(s.tabs[wp], *reinterpret_cast<const TCITEMW*>(lp));
      return TRUE;
    case TCM_GETITEMCOUNT: return count(s);
    case TCM_DELETEITEM: return erase(s, wp);
    case TCM_DELETEALLITEMS:
      s.tabs.clear();
      s.current = -1;
      return TRUE;
    case TCM_GETCURSEL: return s.current;
    case TCM_SETCURSEL: {
      if (!valid(s, wp)) return -1;
      int old = s.current;
      s.current = static_cast<int>(wp);
      return old;
    }
    case TCM_GETCURFOCUS: return s.current;
    case TCM_GETITEMRECT:
      if (!lp || !valid(s, wp)) return FALSE;
      *reinterpret_cast<RECT*>(lp) = tab_rect(s, static_cast<int>(wp));
      return TRUE;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lp);
      if (!info) return -1;
      int at = hit(s, info->pt);
      info->flags = at < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return at;
    }
    case TCM_ADJUSTRECT: return adjust(h, static_cast<BOOL>(wp), lp);
    case WM_LBUTTONDOWN:
      if (!enabled(h)) return 0;
      user_select(h, s, hit(s, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}));
      return 0;
    case WM_KEYDOWN:
      // No wrapping: a step beyond either end gives an index that user_select refuses. With no
      // current tab, the right arrow selects tab 0.
      if (wp == VK_RIGHT) user_select(h, s, s.current + 1);
      if (wp == VK_LEFT) user_select(h, s, s.current - 1);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK tab_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<TabState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
