// Stands in for the preview viewer the status monitor starts, answering by script. It announces its
// window to the status monitor named by /HWND=, notes its command line and every page notice in
// C:\viewer-seen.txt, and answers as C:\viewer-script.txt says: "<value> page" posts the value (1 print,
// 2 cancel) at the first notice of a page while the job is still being rendered (second value 0), "<value>
// end" at the job's last notice (second value 1). Having answered it reports itself done and stays until
// the status monitor's window is gone.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kHwnd = WM_APP + 1, kCommand = WM_APP + 2, kValue = WM_APP + 3, kDone = WM_APP + 5;
constexpr UINT_PTR kWatch = 1;
constexpr UINT kWatchMs = 100;
constexpr int kMostWatches = 1200;  // two minutes: never reached while the status monitor ends its job

HWND monitor = nullptr;
WPARAM answer = 0;
bool atEnd = true, answered = false;
int watches = 0;
std::string noted;

void Note(const std::string& line) {
  noted += line + "\n";
  HANDLE file = CreateFileW(u"C:\\viewer-seen.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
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

void ReadScript() {
  HANDLE file =
      CreateFileW(u"C:\\viewer-script.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[64] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  unsigned value = 0;
  char when[16] = {};
  if (std::sscanf(text, "%u %15s", &value, when) == 2) {
    answer = value;
    atEnd = std::string(when) != "page";
  }
}

void Answer() {
  if (answered || answer == 0) return;
  answered = true;
  Note("answer " + std::to_string(answer));
  PostMessageW(monitor, kValue, answer, 0);
  PostMessageW(monitor, kDone, 0, 0);
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCommand) {
    Note("command " + std::to_string(wParam) + " " + std::to_string(lParam));
    if ((lParam == 1) == atEnd) Answer();
    return 0;
  }
  if (message == WM_TIMER && wParam == kWatch) {
    if (!IsWindow(monitor) || ++watches > kMostWatches) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  const WCHAR* line = GetCommandLineW();
  Note("line " + Narrow(line));
  ReadScript();
  const std::u16string text(line);
  const size_t at = text.find(u"/HWND=0x");
  if (at == std::u16string::npos) return 2;
  monitor = reinterpret_cast<HWND>(std::stoull(Narrow(text.c_str() + at + 8), nullptr, 16));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ViewerProc;
  wc.lpszClassName = u"ScriptViewer";
  RegisterClassExW(&wc);
  HWND self = CreateWindowExW(0, u"ScriptViewer", u"Script viewer", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!self) return 3;
  PostMessageW(monitor, kHwnd, reinterpret_cast<WPARAM>(self), 0);
  SetTimer(self, kWatch, kWatchMs, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
