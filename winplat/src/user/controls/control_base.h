// What every built-in control has: its state behind the window's first extra slot (made at
// WM_NCCREATE, freed at WM_NCDESTROY), its font, and the ways it tells its parent what happened.
// A control's state is touched only on the control's own thread: everything reaches it as a message.
#pragma once
#include <windows.h>
#include <winplat/ui_robot_control.h>

#include <new>
#include <string>
#include <string_view>

#include "base/api_edge.h"

namespace winplat::user::controls {

constexpr int kStateSlot = 0;
constexpr int kStateBytes = sizeof(LONG_PTR);

struct ControlState {
  HFONT font = nullptr;
};

HWND parent_of(HWND h);
int id_of(HWND h);
DWORD style_of(HWND h);
bool has_style(HWND h, DWORD bits);
void set_style_bits(HWND h, DWORD bits, bool on);
bool enabled(HWND h);

// The window's own text, as the window manager keeps it.
std::u16string text_of(HWND h);
void set_own_text(HWND h, std::u16string_view text);

// WM_COMMAND to the parent: the control's id and `code` in wParam, the control in lParam.
void command(HWND h, WORD code);
// WM_NOTIFY to the parent with `hdr` filled from the control; the parent's answer.
LRESULT notify(HWND h, NMHDR& hdr, UINT code);

// WM_GETTEXT into the caller's buffer of `capacity` characters; the characters copied.
LRESULT copy_text(std::u16string_view text, WPARAM capacity, LPARAM buffer);

// Keeps the token of a kInputMarkMessage for InputMarkSeen.
void note_input_mark(LPARAM token);

// A window-procedure body for a state type S, run under the edge so no exception leaves it.
template <class S, LRESULT (*Handle)(HWND, S&, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto body = [&]() -> LRESULT {
    if (msg == WM_NCCREATE) {
      auto* fresh = new S();
      SetWindowLongPtrW(h, kStateSlot, reinterpret_cast<LONG_PTR>(fresh));
    }
    auto* s = reinterpret_cast<S*>(GetWindowLongPtrW(h, kStateSlot));
    if (!s) return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
      case WM_NCDESTROY: {
        SetWindowLongPtrW(h, kStateSlot, 0);
        LRESULT r = Handle(h, *s, msg, wp, lp);
        delete s;
        return r;
      }
      case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
      case kInputMarkMessage:
        note_input_mark(lp);
        return 0;
      default:
        return Handle(h, *s, msg, wp, lp);
    }
  };
  return edge::guard({}, ERROR_GEN_FAILURE, [](DWORD) -> LRESULT { return 0; }, body);
}

}  // namespace winplat::user::controls
