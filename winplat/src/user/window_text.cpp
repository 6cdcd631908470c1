// A window's text: asked of its procedure for a window of this process, read from what the window
// manager keeps for a window of another process.
#include <algorithm>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/user_state.h"
#include "user/window_registry.h"

namespace winplat::user {
namespace {

bool known(HWND h) {
  auto lock = kernel::lock_dispatcher();
  return find_window(h, lock) != nullptr;
}

// The title another process published for its window, cut to the buffer.
int foreign_text(HWND h, LPWSTR buffer, int size) {
  auto w = foreign_window(h);
  if (!w) return fail(ERROR_INVALID_WINDOW_HANDLE);
  if (!buffer) return static_cast<int>(w->title.size());
  size_t n = std::min(w->title.size(), static_cast<size_t>(size - 1));
  std::copy_n(w->title.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return winplat::edge::call("SetWindowTextW", FALSE, [&]() -> BOOL {
    if (!u::known(hWnd))  // a text is a pointer: it does not go to another process
      return u::fail(u::foreign_window(hWnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
  });
}

WINBASEAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  return winplat::edge::call("GetWindowTextW", 0, [&]() -> int {
    if (!lpString || nMaxCount <= 0) return u::fail(IsWindow(hWnd) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    if (!u::known(hWnd)) return u::foreign_text(hWnd, lpString, nMaxCount);
    lpString[0] = 0;
    return static_cast<int>(
        SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
  });
}

WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hWnd) {
  return winplat::edge::call("GetWindowTextLengthW", 0, [&]() -> int {
    if (!u::known(hWnd)) return u::foreign_text(hWnd, nullptr, 0);
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
  });
}
