// The parent, id, style and text of a control, and its notifications.
#include "user/controls/control_base.h"

#include <algorithm>

namespace winplat::user::controls {

// Reads and changes a window through its stored values and through direct DefWindowProcW calls.
// Because text_of and set_own_text bypass the control's own procedure, a control that handles
// WM_SETTEXT itself can use them without being entered again. command and notify send to the
// parent and wait for it to finish, so a control must have its state in order before calling them.
HWND parent_of(HWND h) { return reinterpret_cast<HWND>(GetWindowLongPtrW(h, GWLP_HWNDPARENT)); }

int id_of(HWND h) { return static_cast<int>(GetWindowLongPtrW(h, GWLP_ID)); }

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

bool has_style(HWND h, DWORD bits) { return (style_of(h) & bits) == bits; }

void set_style_bits(HWND h, DWORD bits, bool on) {
  DWORD style = style_of(h);
  SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG>(on ? style | bits : style & ~bits));
}

bool enabled(HWND h) { return !(style_of(h) & WS_DISABLED); }

std::u16string text_of(HWND h) {
  auto length = DefWindowProcW(h, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // WM_GETTEXT counts the terminator in its capacity: a 5-character text needs room for 6, and the
  // resize below drops the extra one.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  auto got = DefWindowProcW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return text;
}

void set_own_text(HWND h, std::u16string_view text) {
  // A view need not end in a null, and WM_SETTEXT reads up to one.
  std::u16string copy(text);
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void command(HWND h, WORD code) {
  HWND parent = parent_of(h);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id_of(h), code), reinterpret_cast<LPARAM>(h));
}

LRESULT notify(HWND h, NMHDR& hdr, UINT code) {
  hdr.hwndFrom = h;
  hdr.idFrom = static_cast<UINT_PTR>(id_of(h));
  hdr.code = code;
  HWND parent = parent_of(h);
  if (!parent) return 0;
  return SendMessageW(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT copy_text(std::u16string_view text, WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<char16_t*>(buffer);
  if (!out || capacity == 0) return 0;
  // One place is kept for the terminator: 10 characters into a capacity of 4 copies 3 and returns
  // 3.
  size_t n = std::min<size_t>(text.size(), capacity - 1);
  std::copy_n(text.data(), n, out);
  out[n] = u'\0';
  return static_cast<LRESULT>(n);
}

}  // namespace winplat::user::controls
