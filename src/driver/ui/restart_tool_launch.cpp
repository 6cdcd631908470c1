// The Option UI restart tool, started from the system folder in its dialog mode, or raised when its
// window is up already.
#include "driver/ui/utility_page.h"

#include <string>

namespace {

constexpr char16_t kRestartToolTitle[] = u"Option UI Restart Tool";
constexpr char16_t kRestartToolFile[] = u"ZPSOuRestart64A.exe";
constexpr UINT kSystemDirectoryChars = 260;

}  // namespace

BOOL LaunchRestartTool() {
  if (HWND shown = FindWindowW(nullptr, kRestartToolTitle)) {
    SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
  }
  WCHAR folder[kSystemDirectoryChars] = {};
  UINT chars = GetSystemDirectoryW(folder, kSystemDirectoryChars);
  if (chars == 0 || chars >= kSystemDirectoryChars) return FALSE;
  std::u16string path = std::u16string(folder) + u"\\" + kRestartToolFile;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(path.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &started))
    return FALSE;
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return TRUE;
}
