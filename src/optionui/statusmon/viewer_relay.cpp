// The preview viewer: started with the language monitor's INI file and this window's handle, and
// messages relayed to it, queued until it has announced its window.
#include "command_record.h"
#include "main_wnd.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"

namespace {

constexpr DWORD kEndedWaitMs = 10;

bool Ended(HANDLE process) { return !process || WaitForSingleObject(process, kEndedWaitMs) != WAIT_TIMEOUT; }

// A path that could change the viewer's command line is not passed on.
bool SafeIniPath(const LMUI_COMMAND& c) {
  if (!TitleEnds(c)) return false;
  for (const WCHAR* p = c.head.title; *p; ++p) {
    if (*p == u'"') return false;
  }
  return true;
}

}  // namespace

void CMainWnd::DispatchViewer(const LMUI_COMMAND& c, LMUI_RESULT& answer) {
  switch (c.code) {
    case LMUI_CMD_START_VIEWER:
      answer.result = StartViewer(c) ? 1 : 0;
      return;
    case LMUI_CMD_VIEWER_SEND:
      answer.result = RelayToViewer(WM_VIEWER_COMMAND, c.head.values[0],
                                    static_cast<LPARAM>(static_cast<LONG>(c.head.values[1])));
      return;
    case LMUI_CMD_VIEWER_NOTIFY:
      answer.result = RelayToViewer(WM_VIEWER_NOTIFY, 0, 0);
      return;
    case LMUI_CMD_VIEWER_GET_VALUE:
      answer.result = 1;
      answer.value = viewer_value_;
      if (viewer_value_ == 0 && viewer_window_ && Ended(viewer_process_)) answer.result = 0;
      return;
    default:  // LMUI_CMD_VIEWER_GET_DONE
      if (viewer_done_ == 0 && Ended(viewer_process_)) viewer_done_ = 1;
      answer.result = 1;
      answer.value = viewer_done_;
      return;
  }
}

bool CMainWnd::StartViewer(const LMUI_COMMAND& c) {
  if (!SafeIniPath(c)) return false;
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  CString file, program, line;
  file.LoadString(IDS_VIEWER_FILE);
  program.Format(u"%s\\%s", system, file.GetString());
  line.Format(u" /INI=\"%s\" /HWND=0x%016llx", c.head.title,
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(m_hWnd)));
  std::u16string writable = line.str();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  if (viewer_process_) CloseHandle(viewer_process_);
  viewer_process_ = pi.hProcess;
  return true;
}

// 1 when delivered (or queued); 0 when the viewer answered with a negative value.
BOOL CMainWnd::RelayToViewer(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!viewer_window_) {
    viewer_queue_.push_back(tagLMMSG{message, wParam, lParam});
    return TRUE;
  }
  return SendMessageW(viewer_window_, message, wParam, lParam) < 0 ? FALSE : TRUE;
}

// Only a window of the viewer this window started is taken as the viewer's.
LRESULT CMainWnd::OnViewerWindow(WPARAM wParam, LPARAM) {
  HWND viewer = reinterpret_cast<HWND>(wParam);
  DWORD owner = 0;
  if (!viewer_process_ || !GetWindowThreadProcessId(viewer, &owner) || owner != GetProcessId(viewer_process_)) {
    return 0;
  }
  viewer_window_ = viewer;
  Sleep(100);
  for (const tagLMMSG& m : viewer_queue_) {
    SendMessageW(viewer_window_, m.message, m.wParam, m.lParam);
    Sleep(0);
  }
  viewer_queue_.clear();
  return 0;
}

LRESULT CMainWnd::OnViewerValue(WPARAM wParam, LPARAM) {
  viewer_value_ = static_cast<DWORD>(wParam);
  return 0;
}

LRESULT CMainWnd::OnViewerDone(WPARAM, LPARAM) {
  viewer_done_ = 1;
  return 0;
}
