// A manager that misbehaves, in the place of ZPSOUSVR.exe: machine.ini [restart_test] Manager= chooses
//   ignore-stop     keeps running when the stop event is set
//   never-register  ends on the stop event but never registers its session
//   hang-probe      registers "ORBELLSManageWindow" on the real runtime and never answers a request
// Each shows the hidden top-level window a manager has; every one ends on Global\RestartTest.Quit.
#include <windows.h>
#include <winplat/control.h>

#include <string>

#include "optionui/runtime/ou_server.h"

namespace {

constexpr WCHAR kManagerName[] = u"ORBELLSManageWindow";

void WINAPI NeverAnswer(POU_SERVER_INFO, POU_MESSAGE_INFO, LPVOID, LPBYTE, DWORD) {}

HWND ShowManagerWindow() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"RestartTestManager";
  RegisterClassExW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, kManagerName, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                         nullptr);
}

void WaitPumping(DWORD count, const HANDLE* handles) {
  for (;;) {
    DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
    if (r != WAIT_OBJECT_0 + count) return;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

}  // namespace

int main() {
  const std::string mode = winplat::MachineSetting("restart_test", "Manager", "ignore-stop");
  HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, u"Global\\RestartTest.Quit"),
                      OpenEventW(SYNCHRONIZE, FALSE, u"Global\\ZpsOuServiceStopEvent")};
  if (!events[0]) return 1;
  HWND window = ShowManagerWindow();
  if (!window) return 2;
  POU_SERVER_INFO server = nullptr;
  if (mode == "hang-probe") {
    server = RtouInitServerW(kManagerName);
    if (!server || !RtouSetMessageCallback(server, NeverAnswer, nullptr)) return 3;
  }
  const bool heedsStop = mode != "ignore-stop" && events[1];
  WaitPumping(heedsStop ? 2 : 1, events);
  DestroyWindow(window);
  if (server) RtouCloseServer(server);
  return 0;
}
