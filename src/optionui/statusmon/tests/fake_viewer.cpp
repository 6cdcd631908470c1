// Stands in for the preview viewer: announces its window to the status monitor named by /HWND=, notes
// its command line and every relayed message in C:\viewer.txt, answers a command with -1 when its
// lParam is negative, and on the notify posts the value 42 and its end, then quits.
#include <windows.h>

#include <string>

namespace {

constexpr UINT kHwnd = WM_APP + 1, kCommand = WM_APP + 2, kValue = WM_APP + 3, kNotify = WM_APP + 4,
               kDone = WM_APP + 5;

HWND monitor = nullptr;
std::string noted;

void Note(const std::string& line) {
  noted += line + "\n";
  HANDLE file = CreateFileW(u"C:\\viewer.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, noted.data(), static_cast<DWORD>(noted.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCommand) {
    Note("command " + std::to_string(wParam) + " " + std::to_string(lParam));
    return lParam < 0 ? -1 : 0;
  }
  if (message == kNotify) {
    Note("notify");
    PostMessageW(monitor, kValue, 42, 0);
    PostMessageW(monitor, kDone, 0, 0);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  const WCHAR* line = GetCommandLineW();
  Note("line " + Narrow(line));
  const std::u16string text(line);
  const size_t at = text.find(u"/HWND=0x");
  if (at == std::u16string::npos) return 2;
  monitor = reinterpret_cast<HWND>(std::stoull(std::string(Narrow(text.c_str() + at + 8)), nullptr, 16));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ViewerProc;
  wc.lpszClassName = u"TestViewer";
  RegisterClassExW(&wc);
  HWND self = CreateWindowExW(0, u"TestViewer", u"Test viewer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!self) return 3;
  PostMessageW(monitor, kHwnd, reinterpret_cast<WPARAM>(self), 0);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
