// Started by the session manager in place of a status monitor: writes the command line it was given to
// C:\launched.txt (UTF-16) and sets the event "BrokerTest.Launched".
#include <windows.h>

int main() {
  LPWSTR line = GetCommandLineW();
  HANDLE file = CreateFileW(u"C:\\launched.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(WCHAR)), &written, nullptr);
  CloseHandle(file);
  HANDLE launched = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Launched");
  SetEvent(launched);
  CloseHandle(launched);
  return 0;
}
