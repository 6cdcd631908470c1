// What a window does with a message its procedure hands on: text, closing, creation.
#include <algorithm>

#include <winplat/ui_picture_control.h>
#include <winplat/ui_robot_control.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "user/api_edge.h"
#include "user/context_help.h"
#include "user/picture/picture_request.h"
#include "user/robot/remote_robot.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// A null text clears the title, and an unknown handle changes nothing and answers FALSE.
LRESULT set_text(HWND h, LPCWSTR text) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return FALSE;
  w->title = text ? std::u16string(wview(text)) : std::u16string();
  return TRUE;
}

// Copies at most size - 1 characters and a NUL; the number copied.
LRESULT get_text(HWND h, WPARAM size, LPWSTR buffer) {
  // Zero has to be refused here because size is unsigned: size - 1 would wrap round and the copy
  // would run past the buffer.
  if (!size || !buffer) return 0;
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return 0;
  // The size counts the NUL, so a title of 5 characters with size 4 copies 3 and returns 3.
  size_t n = std::min<size_t>(w->title.size(), size - 1);
  std::copy_n(w->title.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT text_length(HWND h) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  return w ? static_cast<LRESULT>(w->title.size()) : 0;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("DefWindowProcW", 0, [&]() -> LRESULT {
    switch (Msg) {
      case WM_NCCREATE:
        // FALSE here would make the window's creation fail.
        return TRUE;
      case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
      case WM_SYSCOMMAND:
        // The low four bits of wParam are for the system's own use, so 0xF063 still matches
        // SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hWnd, WM_CLOSE, 0, 0);
        return 0;
      case WM_SETTEXT: {
        LRESULT r = u::set_text(hWnd, reinterpret_cast<LPCWSTR>(lParam));
        // set_text has released the dispatcher lock by now; this runs even when it found no
        // window.
        u::republish(hWnd);
        return r;
      }
      case WM_GETTEXT:
        return u::get_text(hWnd, wParam, reinterpret_cast<LPWSTR>(lParam));
      case WM_GETTEXTLENGTH:
        return u::text_length(hWnd);
      case winplat::kPictureRequestMessage:
        return winplat::picture::answer_picture_request(hWnd, wParam);
      case winplat::kSeeRequestMessage:
        return winplat::robot::answer_see_request(hWnd, wParam);
      case winplat::kClickRequestMessage:
        return winplat::robot::answer_click_request(hWnd, wParam, lParam);
      default: {
        // Stays 0 as the answer when context_help_default sets no result.
        LRESULT r = 0;
        u::context_help_default(hWnd, Msg, wParam, lParam, r);
        return r;
      }
    }
  });
}
