// "msctls_trackbar32": a thumb on a channel between a minimum and a maximum. Programs move it quietly;
// a user's move (keys, a click beside the thumb, dragging it) is told to the parent as WM_HSCROLL
// (WM_VSCROLL with TBS_VERT) after the position changed, ending with TB_ENDTRACK.
// The channel runs from kMargin to the far edge less kMargin; the thumb is kThumb wide.
#include <algorithm>
#include <cstdint>

#include "user/controls/control_procedures.h"

namespace winplat::user::controls {
namespace {

// Maps a position to pixels along a channel and back, and turns keys and mouse input into position
// changes. channel, span and pixel_of derive the geometry from the client rectangle on each call,
// so a resize needs no update. A press starts either a drag or a page move, remembered in dragging
// or paging until the button comes up and TB_ENDTRACK closes the gesture. Changes by the user
// reach the parent through tell; the TBM_ messages don't call it.
constexpr int kMargin = 8;
constexpr int kThumb = 10;

struct TrackState : ControlState {
  int min = 0, max = 100, pos = 0;
  int line = 1;
  int page = -1;  // -1: a fifth of the range
  bool dragging = false;
  bool paging = false;
};

bool vertical(HWND h) { return style_of(h) & TBS_VERT; }
// The default page follows the range, 20 for 0 to 100, and is at least 1 so that paging still
// moves in a range shorter than five.
int page_of(const TrackState& s) { return s.page >= 0 ? s.page : std::max(1, (s.max - s.min) / 5); }
int clamped(const TrackState& s, int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, s.min, s.max)); }

RECT channel(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  // The far edge is held at kMargin or beyond, so a window too small for both margins gets an
  // empty channel, not one of negative length.
  if (vertical(h)) return RECT{r.right / 2 - 2, kMargin, r.right / 2 + 2, std::max<LONG>(kMargin, r.bottom - kMargin)};
  return RECT{kMargin, r.bottom / 2 - 2, std::max<LONG>(kMargin, r.right - kMargin), r.bottom / 2 + 2};
}

int span(HWND h) {
  RECT c = channel(h);
  return vertical(h) ? c.bottom - c.top : c.right - c.left;
}

// The pixel along the channel for a position, and back.
int pixel_of(HWND h, const TrackState& s, int pos) {
  int range = s.max - s.min;
  // In a window 216 wide the channel is 200 long, so position 50 of 0 to 100 gives offset 100 and
  // pixel 108. An empty range puts the thumb at the start and avoids a division by zero.
  int offset = range > 0 ? static_cast<int>(int64_t(pos - s.min) * span(h) / range) : 0;
  return kMargin + offset;
}

int pos_at(HWND h, const TrackState& s, int pixel) {
  int length = span(h);
  if (length <= 0) return s.min;
  int64_t offset = std::clamp(pixel - kMargin, 0, length);
  // Adding half the length rounds to the nearest position instead of down. With a 200 pixel
  // channel and 0 to 100, pixel 109 is offset 101: (10100 + 100) / 200 = 51.
  return clamped(s, s.min + (offset * (s.max - s.min) + length / 2) / length);
}

RECT thumb(HWND h, const TrackState& s) {
  RECT r{};
  GetClientRect(h, &r);
  int at = pixel_of(h, s, s.pos);
  if (vertical(h)) return RECT{0, at - kThumb / 2, r.right, at + kThumb / 2};
  return RECT{at - kThumb / 2, 0, at + kThumb / 2, r.bottom};
}

void tell(HWND h, const TrackState& s, WORD code) {
  // Only the two thumb codes carry a position, cut to 16 bits; for the others the parent has to
  // ask with TBM_GETPOS.
  WORD pos = (code == TB_THUMBPOSITION || code == TB_THUMBTRACK) ? static_cast<WORD>(s.pos) : 0;
  if (HWND parent = parent_of(h))
    SendMessageW(parent, vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(h));
}

// Tells the parent even when clamping left the position unchanged, as with a key press at the end
// of the range.
void user_move(HWND h, TrackState& s, int64_t to, WORD code) {
  s.pos = clamped(s, to);
  tell(h, s, code);
}

bool key(HWND h, TrackState& s, WPARAM vk) {
  switch (vk) {
    case VK_RIGHT: case VK_DOWN: user_move(h, s, int64_t(s.pos) + s.line, TB_LINEDOWN); return true;
    case VK_LEFT: case VK_UP: user_move(h, s, int64_t(s.pos) - s.line, TB_LINEUP); return true;
    case VK_NEXT: user_move(h, s, int64_t(s.pos) + page_of(s), TB_PAGEDOWN); return true;
    case VK_PRIOR: user_move(h, s, int64_t(s.pos) - page_of(s), TB_PAGEUP); return true;
    case VK_HOME: user_move(h, s, s.min, TB_TOP); return true;
    case VK_END: user_move(h, s, s.max, TB_BOTTOM); return true;
    default: return false;
  }
}

int along(HWND h, LPARAM point) { return vertical(h) ? GET_Y_LPARAM(point) : GET_X_LPARAM(point); }

void mouse_down(HWND h, TrackState& s, LPARAM point) {
  if (!enabled(h)) return;
  if (GetFocus() != h) SetFocus(h);
  RECT t = thumb(h, s);
  int at = along(h, point);
  int lo = vertical(h) ? t.top : t.left, hi = vertical(h) ? t.bottom : t.right;
  if (at >= lo && at <= hi) {
    // Taking hold of the thumb moves and reports nothing; the first WM_MOUSEMOVE does.
    s.dragging = true;
    return;
  }
  s.paging = true;
  if (at < lo) user_move(h, s, int64_t(s.pos) - page_of(s), TB_PAGEUP);
  else user_move(h, s, int64_t(s.pos) + page_of(s), TB_PAGEDOWN);
}

void mouse_move(HWND h, TrackState& s, LPARAM point) {
  if (!s.dragging) return;
  s.pos = pos_at(h, s, along(h, point));
  tell(h, s, TB_THUMBTRACK);
}

void mouse_up(HWND h, TrackState& s, LPARAM point) {
  if (s.dragging) {
    // Cleared before the parent is told, so a mouse message arriving during that call doesn't
    // continue the drag.
    s.dragging = false;
    s.pos = pos_at(h, s, along(h, point));
    tell(h, s, TB_THUMBPOSITION);
    // The parent may have destroyed the control in answer to TB_THUMBPOSITION.
    if (IsWindow(h)) tell(h, s, TB_ENDTRACK);
  } else if (s.paging) {
    s.paging = false;
    tell(h, s, TB_ENDTRACK);
  }
}

LRESULT rect_out(LPARAM out, const RECT& r) {
  if (auto* p = reinterpret_cast<RECT*>(out)) *p = r;
  return 0;
}

LRESULT handle(HWND h, TrackState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TBM_GETPOS: return s.pos;
    case TBM_SETPOS: s.pos = clamped(s, static_cast<int>(lp)); return 0;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    case TBM_SETRANGE:
      // The words are read unsigned, so this message sets limits from 0 to 65535; TBM_SETRANGEMIN
      // and TBM_SETRANGEMAX take a full int. Each pulls pos back into the new range without
      // telling the parent.
      s.min = LOWORD(lp), s.max = HIWORD(lp);
      s.pos = clamped(s, s.pos);
      return 0;
    case TBM_SETRANGEMIN: s.min = static_cast<int>(lp); s.pos = clamped(s, s.pos); return 0;
    case TBM_SETRANGEMAX: s.max = static_cast<int>(lp); s.pos = clamped(s, s.pos); return 0;
    // Answers the page in effect, not the stored -1. A negative size brings back the fifth of the
    // range.
    case TBM_SETPAGESIZE: { int old = page_of(s); s.page = static_cast<int>(lp); return old; }
    case TBM_GETPAGESIZE: return page_of(s);
    case TBM_SETLINESIZE: { int old = s.line; s.line = static_cast<int>(lp); return old; }
    case TBM_GETLINESIZE: return s.line;
    case TBM_GETTHUMBRECT: return rect_out(lp, thumb(h, s));
    case TBM_GETCHANNELRECT: return rect_out(lp, channel(h));
    case WM_KEYDOWN:
      if (enabled(h)) key(h, s, wp);
      return 0;
    case WM_KEYUP:
      // VK_PRIOR to VK_DOWN is an unbroken run of key codes holding the eight keys that key()
      // handles, so releasing one ends the track.
      if (wp >= VK_PRIOR && wp <= VK_DOWN) tell(h, s, TB_ENDTRACK);
      return 0;
    case WM_LBUTTONDOWN: mouse_down(h, s, lp); return 0;
    case WM_MOUSEMOVE: mouse_move(h, s, lp); return 0;
    case WM_LBUTTONUP: mouse_up(h, s, lp); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK trackbar_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<TrackState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
