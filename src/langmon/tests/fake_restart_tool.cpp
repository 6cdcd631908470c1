// Stands in for the restart tool: appends "<user>|<command line>" to C:\lmtest\restart.log and exits
// with the code in C:\lmtest\restart.code (0 when there is none), or never ends when that file says
// "hang".
#include <windows.h>

#include <string>

namespace {

std::string ReadCode() {
  HANDLE file = CreateFileW(u"C:\\lmtest\\restart.code", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return "0";
  char text[32] = {};
  DWORD got = 0;
  ReadFile(file, text, sizeof text - 1, &got, nullptr);
  CloseHandle(file);
  return std::string(text, got);
}

void Note() {
  WCHAR user[256] = {};
  DWORD chars = 256;
  GetUserNameW(user, &chars);
  std::u16string line = std::u16string(user) + u"|" + GetCommandLineW() + u"\n";
  HANDLE file = CreateFileW(u"C:\\lmtest\\restart.log", FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(WCHAR)), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int main() {
  Note();
  std::string code = ReadCode();
  if (code.rfind("hang", 0) == 0) {
    for (;;) Sleep(1000);
  }
  return std::stoi(code);
}
