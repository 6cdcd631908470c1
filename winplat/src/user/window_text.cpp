// A window's text: asked of its procedure for a window of this process, read from what the window
// manager keeps for a window of another process.
#include <algorithm>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

bool known(HWND h) {
  auto lock = kernel::lock_dispatcher();
  return find_window(h, lock) != nullptr;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  return winplat::edge::call("SetWindowTextW", FALSE, [&]() -> BOOL {
    if (!u::known(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
  });
}

WINBASEAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  return winplat::edge::call("GetWindowTextW", 0, [&]() -> int {
    if (!u::known(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!lpString || nMaxCount <= 0) return u::fail(ERROR_INVALID_PARAMETER);
    lpString[0] = 0;
    return static_cast<int>(
        SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
  });
}

WINBASEAPI int WINAPI GetWindowTextLengthW(HWND hWnd) {
  return winplat::edge::call("GetWindowTextLengthW", 0, [&]() -> int {
    if (!u::known(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
  });
}
