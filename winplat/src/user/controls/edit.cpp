// "Edit": a line of text the user types into. WM_SETTEXT replaces the text and, on a single-line edit,
// tells the parent (EN_UPDATE, EN_CHANGE) as typing does; the limit holds for typed text only.
#include <algorithm>

#include "user/controls/control_procedures.h"
#include "user/controls/item_list.h"

namespace winplat::user::controls {
namespace {

// Edits text that stays with the window manager: a change reads the whole string, alters it and
// writes it back, while EditState holds the selection, limit and flags. Typing, deletion and
// EM_REPLACESEL meet in replace_selection, which moves the caret and tells the parent. WM_SETTEXT
// goes through set_text instead, which does not check the limit. Selection ends are offsets in
// UTF-16 units and may be in either order, so code that needs a range takes their minimum and
// maximum.
constexpr size_t kDefaultLimit = 32767;
constexpr size_t kSingleLineMax = 0x7FFFFFFE;
constexpr size_t kMultiLineMax = 0xFFFFFFFF;

struct EditState : ControlState {
  size_t sel_start = 0, sel_end = 0;  // sel_end is where the caret is
  size_t limit = kDefaultLimit;
  bool modified = false;
  char16_t password = u'*';
};

bool multiline(HWND h) { return style_of(h) & ES_MULTILINE; }

// Called once the new text and caret are stored, because the parent handles both messages before
// this returns and may read the control back.
void changed(HWND h) {
  command(h, EN_UPDATE);
  command(h, EN_CHANGE);
}

void clamp_selection(EditState& s, size_t length) {
  s.sel_start = std::min(s.sel_start, length);
  s.sel_end = std::min(s.sel_end, length);
}

// Replaces the selection with `insert` as the user does: refused (EN_MAXTEXT) past the limit.
bool replace_selection(HWND h, EditState& s, std::u16string_view insert, bool typed) {
  std::u16string text = text_of(h);
  clamp_selection(s, text.size());
  size_t from = std::min(s.sel_start, s.sel_end), to = std::max(s.sel_start, s.sel_end);
  // With "hello", 1 to 3 selected and "XYZ" inserted, the length is 5 - 2 + 3 = 6, the text
  // becomes "hXYZlo" and the caret lands at 1 + 3 = 4.
  size_t length = text.size() - (to - from) + insert.size();
  if (typed && length > s.limit) {
    command(h, EN_MAXTEXT);
    return false;
  }
  text.replace(from, to - from, insert);
  set_own_text(h, text);
  s.sel_start = s.sel_end = from + insert.size();
  if (typed) s.modified = true;
  changed(h);
  return true;
}

// Only the letters A to Z change case; an accented letter passes through as typed.
char16_t cased(HWND h, char16_t c) {
  if ((style_of(h) & ES_UPPERCASE) && c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if ((style_of(h) & ES_LOWERCASE) && c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

void typed_char(HWND h, EditState& s, char16_t c) {
  if (!enabled(h) || (style_of(h) & ES_READONLY)) return;
  if (c == VK_BACK) {
    // With nothing selected, the character before the caret is selected and then removed: a caret
    // at 3 selects 2 to 3. At 0 there is nothing to remove, and the parent hears nothing.
    if (s.sel_start == s.sel_end && s.sel_end > 0) s.sel_start = s.sel_end - 1;
    if (s.sel_start != s.sel_end) replace_selection(h, s, u"", true);
    return;
  }
  if (c < 0x20) return;  // Tab, Enter and Escape belong to the dialog
  if ((style_of(h) & ES_NUMBER) && (c < u'0' || c > u'9')) return;
  char16_t one[1] = {cased(h, c)};
  // The explicit length matters, as the array has no terminator.
  replace_selection(h, s, std::u16string_view(one, 1), true);
}

void key(HWND h, EditState& s, WPARAM vk) {
  size_t length = text_of(h).size();
  // The arrow and Delete cases below step from these offsets, so they must lie within the text
  // first.
  clamp_selection(s, length);
  switch (vk) {
    case VK_DELETE:
      if (!enabled(h) || (style_of(h) & ES_READONLY)) return;
      // The mirror of Backspace: a caret at 3 selects 3 to 4, and a caret at the end deletes
      // nothing.
      if (s.sel_start == s.sel_end && s.sel_end < length) s.sel_end = s.sel_start + 1;
      if (s.sel_start != s.sel_end) replace_selection(h, s, u"", true);
      return;
    case VK_HOME:
      s.sel_start = s.sel_end = 0;
      return;
    case VK_END:
      s.sel_start = s.sel_end = length;
      return;
    case VK_LEFT:
      // Arrows move from the caret end and drop the selection: with 2 to 5 selected, Left leaves
      // the caret at 4.
      s.sel_start = s.sel_end = s.sel_end > 0 ? s.sel_end - 1 : 0;
      return;
    case VK_RIGHT:
      s.sel_start = s.sel_end = std::min(length, s.sel_end + 1);
      return;
    default:
      return;
  }
}

// EM_SETSEL: -1 as the start drops the selection; -1 as the end (or past it) means the end of the text.
void set_selection(HWND h, EditState& s, WPARAM start, LPARAM end) {
  size_t length = text_of(h).size();
  // For a 5-character text, both -1 and 9 give 5.
  auto at = [&](LONG_PTR v) { return v < 0 ? length : std::min(static_cast<size_t>(v), length); };
  // The cast to int lets a start passed as the 32-bit value 0xFFFFFFFF count as -1 in a 64-bit
  // WPARAM too.
  if (static_cast<int>(start) == -1) {
    s.sel_start = s.sel_end;
    return;
  }
  s.sel_start = at(static_cast<int>(start));
  s.sel_end = at(static_cast<int>(end));
}

LRESULT get_selection(const EditState& s, WPARAM start, LPARAM end) {
  auto from = static_cast<DWORD>(std::min(s.sel_start, s.sel_end));
  auto to = static_cast<DWORD>(std::max(s.sel_start, s.sel_end));
  if (auto* p = reinterpret_cast<DWORD*>(start)) *p = from;
  if (auto* p = reinterpret_cast<DWORD*>(end)) *p = to;
  // The result packs both ends into 16 bits each, so larger offsets return -1; the caller's DWORDs
  // have already received the full values.
  if (from > 0xFFFF || to > 0xFFFF) return -1;
  return MAKELRESULT(from, to);
}

LRESULT set_text(HWND h, EditState& s, LPARAM lp) {
  LRESULT r = DefWindowProcW(h, WM_SETTEXT, 0, lp);
  // The old offsets belong to the replaced text, so the caret returns to the start before the
  // parent is told.
  s.sel_start = s.sel_end = 0;
  if (!multiline(h)) changed(h);
  return r;
}

void set_limit(HWND h, EditState& s, WPARAM limit) {
  // Zero asks for the largest limit the style allows. Text already longer than a new limit is not
  // cut.
  s.limit = limit ? static_cast<size_t>(limit) : multiline(h) ? kMultiLineMax : kSingleLineMax;
}

LRESULT dialog_code(HWND h) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  return multiline(h) ? code | DLGC_WANTALLKEYS : code;
}

LRESULT handle(HWND h, EditState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETTEXT:
      return set_text(h, s, lp);
    case WM_CHAR:
      typed_char(h, s, static_cast<char16_t>(wp));
      return 0;
    case WM_KEYDOWN:
      key(h, s, wp);
      return 0;
    case WM_LBUTTONDOWN:
      if (enabled(h) && GetFocus() != h) SetFocus(h);
      return 0;
    case WM_SETFOCUS:
      command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      command(h, EN_KILLFOCUS);
      return 0;
    case EM_SETSEL:
      set_selection(h, s, wp, lp);
      return 0;
    case EM_GETSEL:
      return get_selection(s, wp, lp);
    case EM_REPLACESEL:
      // Text put in by a program skips the limit and leaves the modified flag alone, but the
      // parent is still notified.
      replace_selection(h, s, item_text(lp), false);
      return 0;
    case EM_LIMITTEXT:
      set_limit(h, s, wp);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s.limit);
    case EM_GETMODIFY:
      return s.modified;
    case EM_SETMODIFY:
      s.modified = wp != 0;
      return 0;
    case EM_SETREADONLY:
      // typed_char and key read this style bit at each keystroke, so the change takes effect at
      // once. Programs can still replace the text of a read-only edit.
      set_style_bits(h, ES_READONLY, wp != 0);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      s.password = static_cast<char16_t>(wp);
      // A zero character removes the style, and EM_GETPASSWORDCHAR then answers 0.
      set_style_bits(h, ES_PASSWORD, wp != 0);
      return 0;
    case EM_GETPASSWORDCHAR:
      return (style_of(h) & ES_PASSWORD) ? s.password : 0;
    case WM_GETDLGCODE:
      return dialog_code(h);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK edit_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<EditState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
