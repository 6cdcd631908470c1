// "Static": texts, frames and pictures. An SS_ICON static loads the icon its window text names (an
// ordinal, as dialog templates give it, or a name), from the creating module or else the system's.
#include "user/controls/control_procedures.h"

namespace winplat::user::controls {
namespace {

struct StaticState : ControlState {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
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

LRESULT created(HWND h, StaticState& s, const CREATESTRUCTW* cs) {
  if (cs && kind(h) == SS_ICON) {
    s.icon = load_icon(cs->hInstance, cs->lpszName);
    set_own_text(h, u"");
  }
  return 0;
}

LRESULT set_image(StaticState& s, WPARAM type, LPARAM image) {
  if (type == IMAGE_ICON) {
    HICON old = s.icon;
    s.icon = reinterpret_cast<HICON>(image);
    return reinterpret_cast<LRESULT>(old);
  }
  if (type == IMAGE_BITMAP) {
    HBITMAP old = s.bitmap;
    s.bitmap = reinterpret_cast<HBITMAP>(image);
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
      return set_image(s, IMAGE_ICON, static_cast<LPARAM>(wp));
    case STM_GETICON:
      return get_image(s, IMAGE_ICON);
    case STM_SETIMAGE:
      return set_image(s, wp, lp);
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
    default:
      return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK static_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<StaticState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
