// The manager's top-level window: hidden, it marks the manager's process among the session's windows
// (the restart tool finds the manager by it), and its thread keeps serving window messages while it
// waits for the stop event.
#pragma once
#include <windows.h>

namespace broker {

class ManagerWindow {
 public:
  ManagerWindow();
  ~ManagerWindow();
  ManagerWindow(const ManagerWindow&) = delete;
  ManagerWindow& operator=(const ManagerWindow&) = delete;

  // Waits up to `ms` (INFINITE: without limit) for `stop`, handling this thread's messages meanwhile;
  // true once it is set.
  static bool WaitForStop(HANDLE stop, DWORD ms);

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace broker
