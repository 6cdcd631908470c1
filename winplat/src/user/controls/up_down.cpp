// "msctls_updown32": two arrows that step a position within a range. The up arrow (the right one with
// UDS_HORZ) moves toward the range's upper limit, which may be below the lower one. Each step asks the
// parent first (UDN_DELTAPOS, which may refuse it), then reports the new position as WM_VSCROLL
// (WM_HSCROLL) SB_THUMBPOSITION. Only with UDS_SETBUDDYINT does the buddy window's text follow it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "user/controls/control_procedures.h"

namespace winplat::user::controls {
namespace {

// Steps a position and, with UDS_SETBUDDYINT, treats the buddy's text as its editable copy. step
// and the position queries first call read_buddy, so a number typed there replaces pos; set_pos
// writes the other way through format. low and high are kept as given, in either order, and lowest
// and highest sort them wherever bounds are needed. Clicks and arrow keys both run step, which
// asks the parent, moves, then reports.
struct UpDownState : ControlState {
  int low = 100, high = 0;  // the control's own default range
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  bool pressing = false;
};

int lowest(const UpDownState& s) { return std::min(s.low, s.high); }
int highest(const UpDownState& s) { return std::max(s.low, s.high); }
int clamped(const UpDownState& s, int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, lowest(s), highest(s)));
}

std::u16string format(HWND h, const UpDownState& s, int value) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  if (s.base == 16) {
    std::u16string digits;
    auto v = static_cast<uint32_t>(value);
    // The value is shown as 32 unsigned bits, so 255 gives 0xFF and -1 gives 0xFFFFFFFF. Testing
    // after the first digit lets zero yield 0x0.
    do digits.insert(digits.begin(), kHex[v & 0xF]); while (v >>= 4);
    return u"0x" + digits;
  }
  std::u16string digits;
  // Widened before negating, since the lowest int has no positive counterpart in 32 bits.
  int64_t v = value < 0 ? -int64_t(value) : value;
  bool separators = !(style_of(h) & UDS_NOTHOUSANDS);
  int n = 0;
  do {
    // Digits are added from the right, so a comma goes in front of each full group of three once
    // another digit follows: 1234567 becomes 1,234,567 and 123 gets none.
    if (separators && n && n % 3 == 0) digits.insert(digits.begin(), u',');
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
    ++n;
  } while (v /= 10);
  return value < 0 ? u"-" + digits : digits;
}

// The buddy's text as a number in the control's base, thousands separators allowed in base 10.
bool parse(const UpDownState& s, std::u16string_view text, int64_t& out) {
  bool negative = !text.empty() && text[0] == u'-';
  if (negative) text.remove_prefix(1);
  // The size test leaves a bare "0x" whole, and its x then fails as a digit.
  if (s.base == 16 && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
  int64_t v = 0;
  bool any = false;
  for (char16_t c : text) {
    int d = c >= u'0' && c <= u'9' ? c - u'0' : s.base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
            : s.base == 16 && c >= u'a' && c <= u'f'                                   ? c - u'a' + 10 : -1;
    if (d < 0 && c == u',' && s.base == 10) continue;
    if (d < 0) return false;
    v = v * s.base + d;
    // Checked after each digit, so v can't overflow however long the text is.
    if (v > INT32_MAX) return false;
    any = true;
  }
  out = negative ? -v : v;
  // Text without a digit, such as an empty one, "-" or ",", is not a number.
  return any;
}

void show_in_buddy(HWND h, const UpDownState& s) {
  if (s.buddy && (style_of(h) & UDS_SETBUDDYINT)) SetWindowTextW(s.buddy, format(h, s, s.pos).c_str());
}

// The position the buddy's text gives; false when there is none or it is not a number in range.
bool read_buddy(HWND h, UpDownState& s) {
  if (!s.buddy || !(style_of(h) & UDS_SETBUDDYINT)) return false;
  int length = GetWindowTextLengthW(s.buddy);
  // One more than the length, for the terminator GetWindowTextW writes; the resize then cuts the
  // string to what was copied.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  text.resize(static_cast<size_t>(std::max(GetWindowTextW(s.buddy, text.data(), length + 1), 0)));
  int64_t v = 0;
  // A number out of range is refused, not clamped: with 0 to 100, "150" leaves pos as it was.
  if (!parse(s, text, v) || v < lowest(s) || v > highest(s)) return false;
  s.pos = static_cast<int>(v);
  return true;
}

LRESULT set_pos(HWND h, UpDownState& s, int64_t pos) {
  int old = s.pos;
  s.pos = clamped(s, pos);
  show_in_buddy(h, s);
  return old;
}

UINT scroll_message(HWND h) { return (style_of(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL; }

void step(HWND h, UpDownState& s, bool up) {
  // The step starts from what the user typed; if that can't be used, from the last pos.
  read_buddy(h, s);
  NMUPDOWN nm{};
  nm.iPos = s.pos;
  // The up arrow adds 1 when high is at or above low and subtracts 1 otherwise. In the default
  // range of 100 to 0 it therefore counts down toward 0.
  nm.iDelta = (up == (s.high >= s.low)) ? 1 : -1;
  if (notify(h, nm.hdr, UDN_DELTAPOS) || !IsWindow(h)) return;
  // iDelta is read back after the notification, so a parent that changed it sets the size of the
  // step.
  int64_t next = int64_t(s.pos) + nm.iDelta;
  if (next < lowest(s) || next > highest(s)) {
    // With 0 to 10, going up from 10 gives 11: UDS_WRAP turns that into 0, otherwise it stays 10.
    // The parent gets the scroll message below in both cases.
    if (!(style_of(h) & UDS_WRAP)) next = clamped(s, next);
    else next = next < lowest(s) ? highest(s) : lowest(s);
  }
  if (next != s.pos) set_pos(h, s, next);
  // Setting the buddy's text can run other window code, so the control may be gone by now.
  if (!IsWindow(h)) return;
  if (HWND parent = parent_of(h))
    SendMessageW(parent, scroll_message(h), MAKEWPARAM(SB_THUMBPOSITION, s.pos), reinterpret_cast<LPARAM>(h));
}

// Which arrow the point is on: the upper half (the right half with UDS_HORZ) is the up arrow.
bool on_up_arrow(HWND h, LPARAM point) {
  RECT r{};
  GetClientRect(h, &r);
  if (style_of(h) & UDS_HORZ) return GET_X_LPARAM(point) >= (r.right - r.left) / 2;
  return GET_Y_LPARAM(point) < (r.bottom - r.top) / 2;
}

void release(HWND h, UpDownState& s) {
  // Only a press that began on the enabled control is closed with SB_ENDSCROLL; a stray button
  // release sends nothing.
  if (!s.pressing) return;
  s.pressing = false;
  if (HWND parent = parent_of(h))
    SendMessageW(parent, scroll_message(h), MAKEWPARAM(SB_ENDSCROLL, s.pos), reinterpret_cast<LPARAM>(h));
}

LRESULT get_pos32(HWND h, UpDownState& s, LPARAM error) {
  bool ok = read_buddy(h, s);
  // The flag is TRUE when the buddy gave no usable number; the answer is then the last pos kept
  // here.
  if (auto* e = reinterpret_cast<BOOL*>(error)) *e = ok ? FALSE : TRUE;
  return s.pos;
}

LRESULT created(HWND h, UpDownState& s) {
  // The buddy is the sibling just before this control in the z-order at creation; windows added
  // later don't change it.
  if (style_of(h) & UDS_AUTOBUDDY) s.buddy = GetWindow(h, GW_HWNDPREV);
  return 0;
}

LRESULT handle(HWND h, UpDownState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: return created(h, s);
    case UDM_SETRANGE32:
      // A new range leaves pos alone, even outside it; the next set_pos clamps it.
      s.low = static_cast<int>(wp), s.high = static_cast<int>(lp);
      return 0;
    case UDM_GETRANGE32:
      if (auto* p = reinterpret_cast<int*>(wp)) *p = s.low;
      if (auto* p = reinterpret_cast<int*>(lp)) *p = s.high;
      return 0;
    case UDM_SETRANGE:
      // The upper limit is in the low word. Both words are signed, so limits can be negative.
      s.high = static_cast<short>(LOWORD(lp)), s.low = static_cast<short>(HIWORD(lp));
      return 0;
    case UDM_GETRANGE: return MAKELONG(s.high, s.low);
    case UDM_SETPOS32: return set_pos(h, s, static_cast<int>(lp));
    case UDM_GETPOS32: return get_pos32(h, s, lp);
    case UDM_SETPOS: return static_cast<short>(set_pos(h, s, static_cast<short>(LOWORD(lp))));
    case UDM_GETPOS: {
      bool ok = read_buddy(h, s);
      // The high word is 1 when pos could not be read from the buddy.
      return MAKELONG(s.pos, ok ? 0 : 1);
    }
    case UDM_SETBUDDY: {
      HWND old = s.buddy;
      s.buddy = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETBASE: {
      // Another base is refused with 0, which can't be mistaken for an old base, as that is 10 or
      // 16.
      if (wp != 10 && wp != 16) return 0;
      int old = s.base;
      s.base = static_cast<int>(wp);
      return old;
    }
    case UDM_GETBASE: return s.base;
    case WM_LBUTTONDOWN:
      if (!enabled(h)) return 0;
      s.pressing = true;
      step(h, s, on_up_arrow(h, lp));
      return 0;
    case WM_LBUTTONUP: release(h, s); return 0;
    case WM_KEYDOWN:
      if ((style_of(h) & UDS_ARROWKEYS) && enabled(h) && (wp == VK_UP || wp == VK_DOWN)) step(h, s, wp == VK_UP);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK up_down_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<UpDownState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
