// Rectangles, moving and sizing, and the Z order with its topmost band.
#include <algorithm>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/remote_windows.h"
#include "user/user_state.h"
#include "user/window_registry.h"

namespace winplat::user {
namespace {

bool topmost(HWND h, DispatcherLock& lock) {
  auto w = find_window(h, lock);
  // A handle that no longer names a window counts as not topmost.
  return w && (w->ex_style & WS_EX_TOPMOST);
}

// Places h in its siblings list as `after` asks; lock held.
void restack(Window& w, HWND after, DispatcherLock& lock) {
  auto& list = siblings_of(w, lock);
  // The list's address tells which kind it is; child and message-only lists have no topmost band,
  // so the style bit is left alone for them.
  const bool top_level = &list == &state(lock).top_level;
  // The bit is brought up to date before the position is chosen, because that choice reads it.
  if (top_level && after == HWND_TOPMOST) w.ex_style |= WS_EX_TOPMOST;
  if (top_level && (after == HWND_NOTOPMOST || after == HWND_BOTTOM)) w.ex_style &= ~DWORD{WS_EX_TOPMOST};
  if (after == HWND_NOTOPMOST && !top_level) return;
  // The window leaves the list before a position is looked up. Otherwise the erase would
  // invalidate the iterator, and the window could be counted in its own band.
  std::erase(list, w.handle);
  // Relies on topmost windows standing together at the front. With T1, T2, A in the list and both
  // Ts topmost, an ordinary window brought to the top goes before A, giving T1, T2, W, A.
  auto band_end = [&] {  // first window after the topmost band
    return std::find_if(list.begin(), list.end(), [&](HWND s) { return !topmost(s, lock); });
  };
  std::vector<HWND>::iterator at;
  if (after == HWND_BOTTOM) {
    at = list.end();
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // Only an ordinary top-level window has to stay below the band; a topmost window or a child
    // goes to the very front.
    at = top_level && after != HWND_TOPMOST && !(w.ex_style & WS_EX_TOPMOST) ? band_end() : list.begin();
  } else {
    at = std::find(list.begin(), list.end(), after);
    // The window lands directly behind `after`. If `after` is a window from another list, it goes
    // to the front.
    at = at == list.end() ? list.begin() : at + 1;
  }
  list.insert(at, w.handle);
}

bool place(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  bool moved = false, sized = false;
  RECT r{};
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    if (!w) {
      // The lock is given up before the record is read from disk and the request is passed to the
      // other process.
      lock.unlock();
      auto foreign = foreign_window(h);
      if (!foreign) return fail(ERROR_INVALID_WINDOW_HANDLE);
      return remote_place(*foreign, after, x, y, cx, cy, flags) != FALSE;
    }
    // The four special values are no windows and skip the lookup. Any other handle must name a
    // different window of this process, unless SWP_NOZORDER makes it irrelevant. A failure here
    // comes before any change.
    if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST && after != HWND_NOTOPMOST &&
        !(flags & SWP_NOZORDER) && (after == h || !find_window(after, lock)))
      return fail(ERROR_INVALID_WINDOW_HANDLE);
    r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
      // Only a real difference counts, so setting the same position again sends no WM_MOVE. The
      // size is carried over: {10, 10, 110, 60} moved to 30, 40 becomes {30, 40, 130, 90}.
      moved = x != r.left || y != r.top;
      r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      // The comparison uses the size after cutting negatives to 0, so asking for -5 on a window of
      // width 0 is no change.
      sized = std::max(0, cx) != r.right - r.left || std::max(0, cy) != r.bottom - r.top;
      r.right = r.left + std::max(0, cx);
      r.bottom = r.top + std::max(0, cy);
    }
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) restack(*w, after, lock);
  }
  // The lock is free from here on, and r is a copy, so the messages below report the rectangle set
  // by this call even if a handler moves the window again.
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  // The low word carries x and the high word y: 30 and 40 give 0x0028001E.
  if (moved) notify(h, WM_MOVE, 0, MAKELONG(r.left, r.top));
  if (sized) notify(h, WM_SIZE, 0, MAKELONG(r.right - r.left, r.bottom - r.top));
  // Last, so the record written for other processes also holds what the calls above changed; for a
  // child window it does nothing.
  republish(h);
  return true;
}

// Where the window's client area starts on the screen (NULL: the screen itself).
std::optional<POINT> origin(HWND h) {
  // An empty result means no such window, which keeps that failure apart from a genuine origin of
  // 0, 0.
  if (!h) return POINT{0, 0};
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return std::nullopt;
  RECT r = screen_rect(*w, lock);
  return POINT{r.left, r.top};
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
  return winplat::edge::call("GetWindowRect", FALSE, [&]() -> BOOL {
    if (!lpRect) return u::fail(ERROR_INVALID_PARAMETER);
    {
      auto lock = k::lock_dispatcher();
      if (auto w = u::find_window(hWnd, lock)) {
        *lpRect = u::screen_rect(*w, lock);
        return TRUE;
      }
    }
    auto foreign = u::foreign_window(hWnd);  // as its process last published it
    if (!foreign) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    *lpRect = foreign->rect;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  return winplat::edge::call("GetClientRect", FALSE, [&]() -> BOOL {
    if (!lpRect) return u::fail(ERROR_INVALID_PARAMETER);
    // The client area is the whole window rectangle moved to 0, 0: {10, 20, 110, 70} gives {0, 0,
    // 100, 50}. This agrees with origin(), which starts the client area at the window's own
    // corner.
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    *lpRect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  return winplat::edge::call("SetWindowPos", FALSE, [&]() -> BOOL {
    return u::place(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
  });
}

WINBASEAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  return winplat::edge::call("MoveWindow", FALSE, [&]() -> BOOL {
    // The null handle equals HWND_TOP and so passes the check in place(); with SWP_NOZORDER it has
    // no further effect.
    return u::place(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE) ? TRUE : FALSE;
  });
}

WINBASEAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  return winplat::edge::call("MapWindowPoints", 0, [&]() -> int {
    auto from = u::origin(hWndFrom);
    auto to = u::origin(hWndTo);
    if (!from || !to) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (cPoints && !lpPoints) return u::fail(ERROR_INVALID_PARAMETER);
    // With origins 100, 50 and 30, 20 the offset is 70, 30, so the point 5, 5 becomes 75, 35.
    LONG dx = from->x - to->x, dy = from->y - to->y;
    for (UINT i = 0; i < cPoints; ++i) {
      lpPoints[i].x += dx;
      lpPoints[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);  // a result of 0 is an offset of 0, not a failure
    return MAKELONG(dx, dy);
  });
}

WINBASEAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  return winplat::edge::call("ScreenToClient", FALSE, [&]() -> BOOL {
    // origin() takes NULL as the screen, but here NULL is an invalid handle, so it is sorted out
    // first.
    auto o = hWnd ? u::origin(hWnd) : std::nullopt;
    if (!o) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!lpPoint) return u::fail(ERROR_INVALID_PARAMETER);
    lpPoint->x -= o->x;
    lpPoint->y -= o->y;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  return winplat::edge::call("ClientToScreen", FALSE, [&]() -> BOOL {
    auto o = hWnd ? u::origin(hWnd) : std::nullopt;
    if (!o) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!lpPoint) return u::fail(ERROR_INVALID_PARAMETER);
    lpPoint->x += o->x;
    lpPoint->y += o->y;
    return TRUE;
  });
}
