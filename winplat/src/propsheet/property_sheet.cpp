// PropertySheetW: the sheet is a dialog of its own (a tab control, OK, Cancel and Apply) run by the
// one modal loop. Pages are made when first shown; the sheet talks to them with WM_NOTIFY and reads
// their answers from DWLP_MSGRESULT.
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/api_edge.h"
#include "propsheet/page_calls.h"
#include "propsheet/page_handles.h"
#include "user/dialog_create.h"
#include "user/dialog_template.h"
#include "user/modal_loop.h"

namespace winplat::propsheet {
namespace {

constexpr int kTabId = 0x3020;
constexpr short kMargin = 7, kButtonWidth = 50, kButtonHeight = 14, kGap = 4;

struct Page {
  HPROPSHEETPAGE handle = nullptr;
  user::DialogTemplate tpl;
  std::u16string title;
  HWND window = nullptr;
};

struct Sheet {
  HWND hwnd = nullptr;
  HWND tab = nullptr;
  std::vector<Page> pages;
  int current = -1;
  std::set<HWND> changed;
  bool applied = false;
  INT_PTR restart = 0;
  bool no_apply = false;
  UINT start = 0;
};

std::u16string resource_source(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return reinterpret_cast<const char16_t*>(name);
  std::u16string s = u"#";
  for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name))) s += static_cast<char16_t>(c);
  return s;
}

std::span<const BYTE> page_bytes(const PROPSHEETPAGEW& p) {
  if (p.dwFlags & PSP_DLGINDIRECT)
    return {reinterpret_cast<const BYTE*>(p.pResource), static_cast<size_t>(PTRDIFF_MAX)};
  return user::dialog_resource(p.hInstance, p.pszTemplate);
}

// A page's template as a child of the sheet: no frame, no caption, shown by the sheet.
bool read_page(HPROPSHEETPAGE handle, Page& out) {
  PageRecord* record = page_record(handle);
  if (!record) return SetLastError(ERROR_INVALID_HANDLE), false;
  if (!record->page()->pszTemplate) return SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND), false;
  std::span<const BYTE> bytes = page_bytes(*record->page());
  if (bytes.empty()) return false;
  auto t = user::parse_dialog_template(bytes);
  if (!t) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), false;
  out.handle = handle;
  out.title = record->has_title ? record->title : t->caption;
  t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER |
                           WS_VISIBLE | WS_DISABLED)) |
             WS_CHILD | DS_CONTROL;
  t->ex_style |= WS_EX_CONTROLPARENT;
  t->caption.clear();
  out.tpl = std::move(*t);
  return true;
}

user::ItemTemplate button(int id, const char16_t* text, short x, short y, DWORD style) {
  user::ItemTemplate b;
  b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | style;
  b.x = x, b.y = y, b.cx = kButtonWidth, b.cy = kButtonHeight;
  b.id = static_cast<DWORD>(id);
  b.cls.ordinal = 0x0080;
  b.text.text = text;
  return b;
}

// The sheet's own template: the tab control sized for the largest page, the buttons below it.
user::DialogTemplate sheet_template(const Sheet& s, const std::u16string& caption, bool child_of_owner) {
  user::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | (child_of_owner ? 0 : DS_CENTER);
  t.point_size = 8;
  t.typeface = u"MS Shell Dlg";
  // Each page is laid out in its own font: its size is taken over into the sheet's units, so a page in a
  // larger font still fits the page area.
  short cx = 0, cy = 0;
  for (const Page& p : s.pages) {
    SIZE size = user::convert_dialog_units({p.tpl.cx, p.tpl.cy}, p.tpl, t);
    cx = std::max(cx, static_cast<short>(size.cx)), cy = std::max(cy, static_cast<short>(size.cy));
  }
  t.caption = caption;
  // Room for the tab row and the tab control's border around the page.
  const short tab_cx = static_cast<short>(cx + 4), tab_cy = static_cast<short>(cy + 18);
  t.cx = static_cast<short>(tab_cx + 2 * kMargin);
  t.cy = static_cast<short>(tab_cy + 2 * kMargin + kGap + kButtonHeight);
  user::ItemTemplate tab;
  tab.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  tab.x = kMargin, tab.y = kMargin, tab.cx = tab_cx, tab.cy = tab_cy;
  tab.id = kTabId;
  tab.cls.text = WC_TABCONTROLW;
  t.items.push_back(std::move(tab));
  const short y = static_cast<short>(kMargin + tab_cy + kGap);
  short x = static_cast<short>(t.cx - kMargin - kButtonWidth);
  std::vector<user::ItemTemplate> right_to_left;
  if (!s.no_apply) {
    right_to_left.push_back(button(ID_APPLY_NOW, u"&Apply", x, y, BS_PUSHBUTTON | WS_DISABLED));
    x = static_cast<short>(x - kButtonWidth - kGap);
  }
  right_to_left.push_back(button(IDCANCEL, u"Cancel", x, y, BS_PUSHBUTTON));
  x = static_cast<short>(x - kButtonWidth - kGap);
  right_to_left.push_back(button(IDOK, u"OK", x, y, BS_DEFPUSHBUTTON));
  t.items.insert(t.items.end(), right_to_left.rbegin(), right_to_left.rend());
  return t;
}

Sheet* sheet_of(HWND hwnd) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

// The page's answer to a notification: DWLP_MSGRESULT when its procedure handled it, else 0.
LRESULT notify_page(const Sheet& s, HWND page, UINT code, LPARAM lp = 0) {
  if (!page || !IsWindow(page)) return 0;
  PSHNOTIFY n{};
  n.hdr.hwndFrom = s.hwnd;
  n.hdr.code = code;
  n.lParam = lp;
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool make_page(Sheet& s, int index) {
  Page& p = s.pages[static_cast<size_t>(index)];
  if (p.window) return true;
  PageRecord* record = page_record(p.handle);
  if (!record) return false;
  PROPSHEETPAGEW* psp = record->page();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
    return false;
  bind_next_page({psp->pfnDlgProc, p.title, page_generation()});
  std::u16string source = (psp->dwFlags & PSP_DLGINDIRECT) ? u"" : resource_source(psp->pszTemplate);
  p.window = user::create_dialog(psp->hInstance, p.tpl, s.hwnd, &page_procedure, reinterpret_cast<LPARAM>(psp),
                                 source, false);
  if (!p.window) return false;
  RECT r;
  GetWindowRect(s.tab, &r);
  MapWindowPoints(nullptr, s.hwnd, reinterpret_cast<POINT*>(&r), 2);
  SendMessageW(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  SetWindowPos(p.window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
  return true;
}

void show_page(Sheet& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.pages.size()) || !make_page(s, index)) return;
  if (s.current >= 0 && s.current != index) ShowWindow(s.pages[static_cast<size_t>(s.current)].window, SW_HIDE);
  s.current = index;
  SendMessageW(s.tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  HWND w = s.pages[static_cast<size_t>(index)].window;
  notify_page(s, w, PSN_SETACTIVE);
  ShowWindow(w, SW_SHOW);
}

HWND current_window(const Sheet& s) { return s.current >= 0 ? s.pages[static_cast<size_t>(s.current)].window : nullptr; }

// PSN_KILLACTIVE to the current page: true when it lets go.
bool leave_current(Sheet& s) { return notify_page(s, current_window(s), PSN_KILLACTIVE) == FALSE; }

// PSN_APPLY to every page made so far, in page order; false when one refuses (and that page or the
// current one is shown, as its answer says).
bool apply_all(Sheet& s, bool ok) {
  for (size_t i = 0; i < s.pages.size(); ++i) {
    if (!s.pages[i].window) continue;
    LRESULT answer = notify_page(s, s.pages[i].window, PSN_APPLY, ok ? TRUE : FALSE);
    if (answer == PSNRET_INVALID) {
      if (static_cast<int>(i) != s.current) show_page(s, static_cast<int>(i));
      return false;
    }
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  s.applied = true;
  s.changed.clear();
  if (HWND apply = GetDlgItem(s.hwnd, ID_APPLY_NOW)) EnableWindow(apply, FALSE);
  return true;
}

void end_sheet(Sheet& s) { EndDialog(s.hwnd, s.restart ? s.restart : (s.applied ? 1 : 0)); }

void cancel(Sheet& s, bool close_box) {
  if (notify_page(s, current_window(s), PSN_QUERYCANCEL)) return;
  for (const Page& p : s.pages)
    if (p.window) notify_page(s, p.window, PSN_RESET, close_box ? TRUE : FALSE);
  end_sheet(s);
}

void command(Sheet& s, int id) {
  if (id == IDOK) {
    if (leave_current(s) && apply_all(s, true)) end_sheet(s);
  } else if (id == ID_APPLY_NOW) {
    if (leave_current(s)) apply_all(s, false);
  } else if (id == IDCANCEL) {
    cancel(s, false);
  }
}

LRESULT set_current(Sheet& s, WPARAM index, LPARAM handle) {
  int at = static_cast<int>(index);
  if (handle) {
    auto it = std::find_if(s.pages.begin(), s.pages.end(),
                           [&](const Page& p) { return p.handle == reinterpret_cast<HPROPSHEETPAGE>(handle); });
    at = it == s.pages.end() ? -1 : static_cast<int>(it - s.pages.begin());
  }
  if (at < 0 || at >= static_cast<int>(s.pages.size())) return FALSE;
  if (at != s.current && !leave_current(s)) return FALSE;
  show_page(s, at);
  return TRUE;
}

void mark_changed(Sheet& s, HWND page, bool changed) {
  if (changed)
    s.changed.insert(page);
  else
    s.changed.erase(page);
  if (HWND apply = GetDlgItem(s.hwnd, ID_APPLY_NOW)) EnableWindow(apply, s.changed.empty() ? FALSE : TRUE);
}

INT_PTR answer(HWND hwnd, LRESULT value) {
  SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR sheet_message(Sheet& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!hdr || hdr->hwndFrom != s.tab) return FALSE;
      if (hdr->code == TCN_SELCHANGING) return answer(s.hwnd, leave_current(s) ? FALSE : TRUE);
      if (hdr->code == TCN_SELCHANGE) show_page(s, static_cast<int>(SendMessageW(s.tab, TCM_GETCURSEL, 0, 0)));
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED) command(s, LOWORD(wp));
      return TRUE;
    case WM_CLOSE: cancel(s, true); return TRUE;
    case PSM_SETCURSEL: return answer(s.hwnd, set_current(s, wp, lp));
    case PSM_CHANGED: mark_changed(s, reinterpret_cast<HWND>(wp), true); return TRUE;
    case PSM_UNCHANGED: mark_changed(s, reinterpret_cast<HWND>(wp), false); return TRUE;
    case PSM_RESTARTWINDOWS: s.restart |= ID_PSRESTARTWINDOWS; return TRUE;
    case PSM_REBOOTSYSTEM: s.restart |= ID_PSREBOOTSYSTEM; return TRUE;
    case PSM_GETTABCONTROL: return answer(s.hwnd, reinterpret_cast<LRESULT>(s.tab));
    case PSM_GETCURRENTPAGEHWND: return answer(s.hwnd, reinterpret_cast<LRESULT>(current_window(s)));
    case PSM_QUERYSIBLINGS:
      for (const Page& p : s.pages)
        if (p.window)
          if (LRESULT r = SendMessageW(p.window, PSM_QUERYSIBLINGS, wp, lp)) return answer(s.hwnd, r);
      return answer(s.hwnd, 0);
    default: return FALSE;
  }
}

INT_PTR CALLBACK sheet_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* s = reinterpret_cast<Sheet*>(lp);
    SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    s->hwnd = hwnd;
    s->tab = GetDlgItem(hwnd, kTabId);
    for (const Page& p : s->pages) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(p.title.c_str()));
      SendMessageW(s->tab, TCM_INSERTITEMW, SendMessageW(s->tab, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
    }
    show_page(*s, static_cast<int>(s->start < s->pages.size() ? s->start : 0));
    return FALSE;
  }
  Sheet* s = sheet_of(hwnd);
  if (msg == WM_DESTROY && s) {
    for (const Page& p : s->pages)
      if (p.window) unbind_page(p.window);
    return FALSE;
  }
  return s ? sheet_message(*s, msg, wp, lp) : FALSE;
}

// The pages the header names: its handles, or records made into pages here (and destroyed after).
bool collect(const PROPSHEETHEADERW& h, Sheet& s, std::vector<HPROPSHEETPAGE>& made_here) {
  for (UINT i = 0; i < h.nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (h.dwFlags & PSH_PROPSHEETPAGE) {
      auto* record = reinterpret_cast<const BYTE*>(h.ppsp);
      size_t offset = 0;
      for (UINT k = 0; k < i; ++k) offset += reinterpret_cast<LPCPROPSHEETPAGEW>(record + offset)->dwSize;
      handle = CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(record + offset));
      if (!handle) return false;
      made_here.push_back(handle);
    } else {
      handle = h.phpage[i];
    }
    Page p;
    if (!read_page(handle, p)) return false;
    s.pages.push_back(std::move(p));
  }
  return true;
}

INT_PTR run_sheet(const PROPSHEETHEADERW& h) {
  Sheet s;
  s.no_apply = (h.dwFlags & PSH_NOAPPLYNOW) != 0;
  s.start = (h.dwFlags & PSH_USEPSTARTPAGE) ? 0 : h.nStartPage;
  std::vector<HPROPSHEETPAGE> made_here;
  bool ok = collect(h, s, made_here);
  std::vector<HPROPSHEETPAGE> given;
  if (!(h.dwFlags & PSH_PROPSHEETPAGE))
    for (UINT i = 0; i < h.nPages; ++i) given.push_back(h.phpage[i]);
  INT_PTR result = -1;
  if (ok) {
    std::u16string caption = h.pszCaption && !IS_INTRESOURCE(h.pszCaption)
                                 ? std::u16string(reinterpret_cast<const char16_t*>(h.pszCaption))
                                 : std::u16string();
    user::DialogTemplate t = sheet_template(s, caption, h.hwndParent != nullptr);
    HWND dlg = user::create_dialog(h.hInstance, t, h.hwndParent, &sheet_procedure, reinterpret_cast<LPARAM>(&s),
                                   u"", true);
    if (dlg) {
      user::ModalSubject subject;
      subject.kind = "propertysheet";
      subject.caption = caption;
      user::ModalOutcome out = user::run_modal(dlg, h.hwndParent, subject, {});
      if (IsWindow(dlg)) DestroyWindow(dlg);
      result = out.unanswered ? (SetLastError(ERROR_TIMEOUT), -1) : out.result;
    }
  }
  // The sheet owns the pages it was given, as it owns those it made.
  for (HPROPSHEETPAGE page : made_here) DestroyPropertySheetPage(page);
  for (HPROPSHEETPAGE page : given)
    if (page_record(page)) DestroyPropertySheetPage(page);
  return result;
}

}  // namespace
}  // namespace winplat::propsheet

WINBASEAPI INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW header) {
  return winplat::edge::call("PropertySheetW", INT_PTR{-1}, [&]() -> INT_PTR {
    if (!header || header->dwSize < PROPSHEETHEADERW_V1_SIZE || header->nPages == 0 || header->nPages > 99 ||
        !header->phpage || (header->dwFlags & (PSH_MODELESS | PSH_WIZARD)))
      return SetLastError(ERROR_INVALID_PARAMETER), -1;
    return winplat::propsheet::run_sheet(*header);
  });
}
