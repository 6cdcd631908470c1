// Device-context attributes: colours, modes, brush origin, current position, colour adjustment, and
// SaveDC/RestoreDC.
#include <windows.h>
#include <wingdi.h>

#include <utility>

#include "base/api_edge.h"
#include "gdi/front_dc.h"

using namespace winplat::front;

namespace {

// Runs `f` on the DC's state under its lock; `failed` for an unknown DC.
template <class R, class F>
R with_state(HDC hdc, R failed, F f) {
  auto dc = FindDc(hdc);
  if (!dc) return failed;
  std::lock_guard g(dc->lock);
  return f(*dc, dc->s);
}

// Sets an int attribute that must lie in [lo, hi]; returns the previous value, 0 on failure.
int set_mode(HDC hdc, int DcState::*field, int value, int lo, int hi) {
  if (value < lo || value > hi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return with_state(hdc, 0, [&](Dc&, DcState& s) { return std::exchange(s.*field, value); });
}

int get_mode(HDC hdc, int DcState::*field) {
  return with_state(hdc, 0, [&](Dc&, DcState& s) { return s.*field; });
}

}  // namespace

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  return winplat::edge::call("SetTextColor", CLR_INVALID, [&]() -> COLORREF {
  return with_state(hdc, COLORREF(CLR_INVALID), [&](Dc&, DcState& s) { return std::exchange(s.text, color); });
  });
}
COLORREF WINAPI GetTextColor(HDC hdc) {
  return winplat::edge::call("GetTextColor", CLR_INVALID, [&]() -> COLORREF {
  return with_state(hdc, COLORREF(CLR_INVALID), [](Dc&, DcState& s) { return s.text; });
  });
}
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  return winplat::edge::call("SetBkColor", CLR_INVALID, [&]() -> COLORREF {
  return with_state(hdc, COLORREF(CLR_INVALID), [&](Dc&, DcState& s) { return std::exchange(s.bk, color); });
  });
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  return winplat::edge::call("GetBkColor", CLR_INVALID, [&]() -> COLORREF {
  return with_state(hdc, COLORREF(CLR_INVALID), [](Dc&, DcState& s) { return s.bk; });
  });
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  return winplat::edge::call("SetBkMode", 0,
                             [&]() -> int { return set_mode(hdc, &DcState::bk_mode, mode, TRANSPARENT, OPAQUE); });
}
int WINAPI GetBkMode(HDC hdc) {
  return winplat::edge::call("GetBkMode", 0, [&]() -> int { return get_mode(hdc, &DcState::bk_mode); });
}
int WINAPI SetROP2(HDC hdc, int rop2) {
  return winplat::edge::call("SetROP2", 0,
                             [&]() -> int { return set_mode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE); });
}
int WINAPI GetROP2(HDC hdc) {
  return winplat::edge::call("GetROP2", 0, [&]() -> int { return get_mode(hdc, &DcState::rop2); });
}
int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  return winplat::edge::call("SetStretchBltMode", 0, [&]() -> int {
  return set_mode(hdc, &DcState::stretch, mode, BLACKONWHITE, HALFTONE);
  });
}
int WINAPI GetStretchBltMode(HDC hdc) {
  return winplat::edge::call("GetStretchBltMode", 0, [&]() -> int { return get_mode(hdc, &DcState::stretch); });
}
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  return winplat::edge::call("SetPolyFillMode", 0,
                             [&]() -> int { return set_mode(hdc, &DcState::fill_mode, mode, ALTERNATE, WINDING); });
}
int WINAPI GetPolyFillMode(HDC hdc) {
  return winplat::edge::call("GetPolyFillMode", 0, [&]() -> int { return get_mode(hdc, &DcState::fill_mode); });
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return winplat::edge::call("SetTextAlign", GDI_ERROR, [&]() -> UINT {
  return with_state(hdc, UINT(GDI_ERROR), [&](Dc&, DcState& s) { return std::exchange(s.text_align, align); });
  });
}
UINT WINAPI GetTextAlign(HDC hdc) {
  return winplat::edge::call("GetTextAlign", GDI_ERROR, [&]() -> UINT {
  return with_state(hdc, UINT(GDI_ERROR), [](Dc&, DcState& s) { return s.text_align; });
  });
}

// Only MM_TEXT: one logical unit is one device pixel.
int WINAPI SetMapMode(HDC hdc, int mode) {
  return winplat::edge::call("SetMapMode", 0, [&]() -> int {
  if (!FindDc(hdc)) return 0;
  if (mode != MM_TEXT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return MM_TEXT;
  });
}
int WINAPI GetMapMode(HDC hdc) {
  return winplat::edge::call("GetMapMode", 0, [&]() -> int { return FindDc(hdc) ? MM_TEXT : 0; });
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return winplat::edge::call("SetBrushOrgEx", FALSE, [&]() -> BOOL {
  return with_state(hdc, FALSE, [&](Dc&, DcState& s) {
    if (lppt) *lppt = s.brush_org;
    s.brush_org = POINT{x, y};
    return TRUE;
  });
  });
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  return winplat::edge::call("MoveToEx", FALSE, [&]() -> BOOL {
  return with_state(hdc, FALSE, [&](Dc&, DcState& s) {
    if (lppt) *lppt = s.pos;
    s.pos = POINT{x, y};
    return TRUE;
  });
  });
}

BOOL WINAPI SetColorAdjustment(HDC hdc, const COLORADJUSTMENT* lpca) {
  return winplat::edge::call("SetColorAdjustment", FALSE, [&]() -> BOOL {
  if (!lpca || lpca->caSize != sizeof(COLORADJUSTMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_state(hdc, FALSE, [&](Dc&, DcState& s) {
    s.ca = *lpca;
    return TRUE;
  });
  });
}

BOOL WINAPI GetColorAdjustment(HDC hdc, LPCOLORADJUSTMENT lpca) {
  return winplat::edge::call("GetColorAdjustment", FALSE, [&]() -> BOOL {
  if (!lpca) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_state(hdc, FALSE, [&](Dc&, DcState& s) {
    *lpca = s.ca;
    return TRUE;
  });
  });
}

// SaveDC returns the new depth (1 for the first save); RestoreDC takes a depth or a negative count back
// from the newest, and drops the states above the one restored.
int WINAPI SaveDC(HDC hdc) {
  return winplat::edge::call("SaveDC", 0, [&]() -> int {
  return with_state(hdc, 0, [](Dc& dc, DcState& s) {
    dc.saved.push_back(s);
    return int(dc.saved.size());
  });
  });
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
  return winplat::edge::call("RestoreDC", FALSE, [&]() -> BOOL {
  return with_state(hdc, FALSE, [&](Dc& dc, DcState&) {
    int depth = int(dc.saved.size());
    int target = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (nSavedDC == 0 || target < 1 || target > depth) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    DcState state = dc.saved[size_t(target - 1)];
    dc.saved.resize(size_t(target - 1));
    dc.Restore(std::move(state));
    return TRUE;
  });
  });
}
