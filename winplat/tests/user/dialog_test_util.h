// Dialog procedures for the tests: each hands the messages to a function the test passes as the
// dialog's init parameter (kept in DWLP_USER from WM_INITDIALOG on).
#pragma once
#include <windows.h>

#include <functional>
#include <optional>

namespace user_test {

using DialogHandler = std::function<std::optional<INT_PTR>(HWND, UINT, WPARAM, LPARAM)>;

inline INT_PTR CALLBACK test_dialog_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) SetWindowLongPtrW(h, DWLP_USER, lp);
  auto* handler = reinterpret_cast<DialogHandler*>(GetWindowLongPtrW(h, DWLP_USER));
  if (handler && *handler)
    if (auto r = (*handler)(h, msg, wp, lp)) return *r;
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

inline LPARAM param(DialogHandler* handler) { return reinterpret_cast<LPARAM>(handler); }

inline HINSTANCE self() { return GetModuleHandleW(nullptr); }

}  // namespace user_test
