#include "manager_window.h"

#include "manager.h"

namespace broker {
namespace {

constexpr WCHAR kWindowClass[] = u"ZpsOuManageWindowClass";

bool RegisterManagerClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

ManagerWindow::ManagerWindow() {
  if (RegisterManagerClass())
    hwnd_ = CreateWindowExW(0, kWindowClass, kManagerName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
}

ManagerWindow::~ManagerWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool ManagerWindow::WaitForStop(HANDLE stop, DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD left = INFINITE;
    if (ms != INFINITE) {
      DWORD waited = GetTickCount() - start;
      if (waited >= ms) return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
      left = ms - waited;
    }
    DWORD r = MsgWaitForMultipleObjects(1, &stop, FALSE, left, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1) return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace broker
