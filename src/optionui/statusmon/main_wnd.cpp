/*
 * Runs a window that receives runtime deliveries as messages, copies the command out, has Dispatch
 * fill the answer, then responds and closes the message within the same handler call. The
 * constructor opens the server, OnCreate ties it to this window and the destructor closes it.
 * Workers share the dialog slots, so the dialog pointer and window handle in them are read and
 * written under the lock.
 */
#include "main_wnd.h"

#include "command_record.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"

namespace {

// One debugger line per command served: the code, its value and parameter words and the answer.
void TraceCommand(const LMUI_COMMAND& c, const LMUI_RESULT& answer) {
  // wsprintfA does not know the buffer's size. Eight numbers of at most ten digits plus 53
  // characters of fixed text need 134 bytes with the NUL, so 160 holds the longest line.
  char line[160] = {};
  wsprintfA(line, "statusmon: command %u values %u %u params %u %u %u result %u value %u", c.code, c.head.values[0],
            c.head.values[1], c.body.params[0], c.body.params[1], c.body.params[2], answer.result, answer.value);
  OutputDebugStringA(line);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainWnd, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_LMUI_REQUEST, &CMainWnd::OnRtouRequest)
ON_MESSAGE(WM_LMUI_QUIT, &CMainWnd::OnQuit)
ON_MESSAGE(WM_VIEWER_HWND, &CMainWnd::OnViewerWindow)
ON_MESSAGE(WM_VIEWER_VALUE, &CMainWnd::OnViewerValue)
ON_MESSAGE(WM_VIEWER_DONE, &CMainWnd::OnViewerDone)
END_MESSAGE_MAP()

CMainWnd::CMainWnd(const CString& server_name) : server_name_(server_name) {
  icon_ = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDI_STATUSMON));
  server_ = RtouInitServerW(server_name_);
}

CMainWnd::~CMainWnd() {
  if (server_) RtouCloseServer(server_);
  if (viewer_process_) CloseHandle(viewer_process_);
  for (ProgressSlot& slot : slots_) {
    if (slot.worker) CloseHandle(slot.worker);
  }
}

BOOL CMainWnd::CreateCommandWindow() {
  return CreateEx(0, nullptr, u"", 0, RECT{0, 0, 0, 0}, CWnd::GetDesktopWindow(), 0);
}

// Serving starts once the runtime delivers to this window; without that the program ends.
int CMainWnd::OnCreate(LPCREATESTRUCTW) {
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  if (!server_ || RtouSetWindowCallback(server_, m_hWnd, WM_LMUI_REQUEST) != TRUE) {
    PostQuitMessage(0);
    // Makes CreateEx fail, so InitInstance skips its message loop.
    return -1;
  }
  return 0;
}

LRESULT CMainWnd::OnRtouRequest(WPARAM wParam, LPARAM lParam) {
  LMUI_COMMAND command;
  LPVOID message = nullptr;
  // A rejected delivery gets no response, since there is no message to respond to.
  if (!ReadCommand(wParam, lParam, command, &message)) return 0;
  LMUI_RESULT answer{};
  Dispatch(command, answer);
  TraceCommand(command, answer);
  auto* m = static_cast<POU_MESSAGE_INFO>(message);
  RtouResponseMessage(server_, m, &answer, sizeof answer);
  RtouCloseMessage(server_, m);
  return 0;
}

LRESULT CMainWnd::OnQuit(WPARAM, LPARAM) {
  Sleep(500);
  DestroyWindow();
  PostQuitMessage(0);
  return 0;
}

void CMainWnd::Publish(Kind kind, CStatusDialog* dialog, HWND hwnd) {
  std::lock_guard<std::mutex> hold(lock_);
  slots_[kind].dialog = dialog;
  slots_[kind].hwnd = hwnd;
}

void CMainWnd::Withdraw(Kind kind, CStatusDialog* dialog) {
  std::lock_guard<std::mutex> hold(lock_);
  if (slots_[kind].dialog != dialog) return;  // a later dialog of the kind has taken the place
  slots_[kind].dialog = nullptr;
  slots_[kind].hwnd = nullptr;
}

bool CMainWnd::IsFeedDialog(HWND hwnd) {
  std::lock_guard<std::mutex> hold(lock_);
  // An empty slot holds a null window, which a null argument would otherwise match.
  return hwnd && slots_[kFeed].hwnd == hwnd;
}

bool CMainWnd::AnyProgressWorker() {
  for (const ProgressSlot& slot : slots_) {
    if (slot.worker) return true;
  }
  return false;
}
