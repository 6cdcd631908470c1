// "Static": texts, frames and pictures. An SS_ICON static loads the icon its window text names (an
// ordinal, as dialog templates give it, or a name), from the creating module or else the system's.
// An SS_BITMAP static loads its bitmap the same way and takes the bitmap's size; it and an
// SS_OWNERDRAW static (whose parent draws it on WM_DRAWITEM) paint through a surface they keep.
#include <wingdi.h>

#include "user/controls/control_procedures.h"
#include "user/controls/control_surface.h"

namespace winplat::user::controls {
namespace {

struct StaticState : ControlState {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
  HBITMAP own_bitmap = nullptr;  // loaded from the creation text: freed with the control
  bool pressing = false;
};

DWORD kind(HWND h) { return style_of(h) & SS_TYPEMASK; }

// The resource name in a creation text: "\xFFFF" and an ordinal, "#123", a name, or MAKEINTRESOURCE.
LPCWSTR resource_name(LPCWSTR text) {
  if (!text || IS_INTRESOURCE(text)) return text;
  if (text[0] == 0xFFFF) return MAKEINTRESOURCEW(text[1]);
  return text[0] ? text : nullptr;
}

HICON load_icon(HINSTANCE module, LPCWSTR text) {
  LPCWSTR name = resource_name(text);
  if (!name) return nullptr;
  DWORD error = GetLastError();
  HICON icon = module ? LoadIconW(module, name) : nullptr;
  if (!icon) icon = LoadIconW(nullptr, name);
  SetLastError(error);
  return icon;
}

HBITMAP load_bitmap(HINSTANCE module, LPCWSTR text) {
  LPCWSTR name = resource_name(text);
  if (!name || !module) return nullptr;
  DWORD error = GetLastError();
  HBITMAP bitmap = LoadBitmapW(module, name);
  SetLastError(error);
  return bitmap;
}

bool bitmap_size(HBITMAP bitmap, SIZE& size) {
  BITMAP info{};
  DWORD error = GetLastError();
  bool known = bitmap && GetObjectW(bitmap, sizeof info, &info) == sizeof info;
  SetLastError(error);
  size = SIZE{info.bmWidth, info.bmHeight};
  return known;
}

// A picture static is as large as its bitmap, whatever size it was made with.
void fit_bitmap(HWND h, HBITMAP bitmap) {
  SIZE size{};
  if (bitmap_size(bitmap, size))
    SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void bitmap_changed(HWND h, HBITMAP bitmap) {
  if (kind(h) != SS_BITMAP) return;
  fit_bitmap(h, bitmap);
  paint_surfaces(h);
}

void draw_bitmap(HDC dc, HBITMAP bitmap) {
  SIZE size{};
  if (!bitmap_size(bitmap, size)) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = source ? SelectObject(source, bitmap) : nullptr;
  if (old) {
    BitBlt(dc, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
  }
  if (source) DeleteDC(source);
}

void draw_owner(HWND h, HDC dc) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_STATIC;
  dis.CtlID = static_cast<UINT>(id_of(h));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = enabled(h) ? 0 : ODS_DISABLED;
  dis.hwndItem = h;
  dis.hDC = dc;
  GetClientRect(h, &dis.rcItem);
  if (HWND parent = parent_of(h)) SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Picture and owner-drawn statics paint through their surface; false for the others.
bool paint(HWND h, const StaticState& s) {
  DWORD k = kind(h);
  if (k != SS_BITMAP && k != SS_OWNERDRAW) return false;
  DWORD error = GetLastError();
  if (HDC dc = begin_surface(h)) {
    if (k == SS_BITMAP)
      draw_bitmap(dc, s.bitmap);
    else
      draw_owner(h, dc);
    publish_surface(h);
  }
  SetLastError(error);
  return true;
}

LRESULT created(HWND h, StaticState& s, const CREATESTRUCTW* cs) {
  if (cs && kind(h) == SS_ICON) {
    s.icon = load_icon(cs->hInstance, cs->lpszName);
    set_own_text(h, u"");
  }
  if (cs && kind(h) == SS_BITMAP) {
    s.bitmap = s.own_bitmap = load_bitmap(cs->hInstance, cs->lpszName);
    set_own_text(h, u"");
    fit_bitmap(h, s.bitmap);
  }
  if (kind(h) == SS_BITMAP || kind(h) == SS_OWNERDRAW) keep_surface(h);
  return 0;
}

LRESULT set_image(HWND h, StaticState& s, WPARAM type, LPARAM image) {
  if (type == IMAGE_ICON) {
    HICON old = s.icon;
    s.icon = reinterpret_cast<HICON>(image);
    return reinterpret_cast<LRESULT>(old);
  }
  if (type == IMAGE_BITMAP) {
    HBITMAP old = s.bitmap;
    if (old == s.own_bitmap) s.own_bitmap = nullptr;  // the caller owns the template's bitmap from now on
    s.bitmap = reinterpret_cast<HBITMAP>(image);
    bitmap_changed(h, s.bitmap);
    return reinterpret_cast<LRESULT>(old);
  }
  return 0;
}

LRESULT get_image(const StaticState& s, WPARAM type) {
  if (type == IMAGE_ICON) return reinterpret_cast<LRESULT>(s.icon);
  if (type == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s.bitmap);
  return 0;
}

LRESULT handle(HWND h, StaticState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return created(h, s, reinterpret_cast<const CREATESTRUCTW*>(lp));
    case STM_SETICON:
      return set_image(h, s, IMAGE_ICON, static_cast<LPARAM>(wp));
    case STM_GETICON:
      return get_image(s, IMAGE_ICON);
    case STM_SETIMAGE:
      return set_image(h, s, wp, lp);
    case STM_GETIMAGE:
      return get_image(s, wp);
    case WM_LBUTTONDOWN:
      s.pressing = enabled(h);
      return 0;
    case WM_LBUTTONUP:
      if (s.pressing && (style_of(h) & SS_NOTIFY)) command(h, STN_CLICKED);
      s.pressing = false;
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_PAINT:
      return paint(h, s) ? 0 : DefWindowProcW(h, msg, wp, lp);
    case WM_NCDESTROY:
      drop_surface(h);
      if (s.own_bitmap) DeleteObject(s.own_bitmap);
      return DefWindowProcW(h, msg, wp, lp);
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK static_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<StaticState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
