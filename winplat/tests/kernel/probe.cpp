// A program the process tests start inside the machine. Each argument is a step, run in order:
//   report:<file>        writes what the process sees (command line, folder, identity, start-up data)
//   stdout:<text>        writes text to the standard output handle of its start-up information
//   set:<event>          creates or opens a manual-reset event and sets it
//   wait:<event>         creates or opens a manual-reset event and waits for it (90 when it times out)
//   hold:<event>         creates or opens an event and keeps the handle
//   exists:<event>       creates an event that must exist already (91 when it did not)
//   own:<mutex>          creates or opens a mutex and owns it
//   sleep                waits for ever (until terminated)
//   exit:<n>             ExitProcess(n)     cexit:<n> exit(n)     return:<n> returns n from main
#include <sddl.h>
#include <windows.h>
#include <wtsapi32.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWait = 60000;
constexpr int kTimedOut = 90;
constexpr int kNotThere = 91;

std::vector<HANDLE> g_held;

std::string utf8(std::u16string_view s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string wide(std::string_view s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string text_or_none(LPCWSTR s) { return s ? utf8(s) : "(none)"; }

std::string token_user() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "(none)";
  BYTE buffer[256];
  DWORD size = 0;
  std::string sid = "(none)";
  if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size)) {
    LPWSTR text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
      sid = utf8(text);
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

std::string report_text(int argc, char** argv) {
  std::string out = "cmdline=" + utf8(GetCommandLineW()) + "\n";
  out += "cmdline_a=" + std::string(GetCommandLineA()) + "\n";
  WCHAR dir[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, dir);
  out += "cwd=" + utf8(dir) + "\n";
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  out += "session=" + std::to_string(session) + "\n";
  WCHAR user[64] = {};
  DWORD user_size = 64;
  GetUserNameW(user, &user_size);
  out += "user=" + utf8(user) + "\n";
  out += "sid=" + token_user() + "\n";
  STARTUPINFOW si{};
  GetStartupInfoW(&si);
  out += "cb=" + std::to_string(si.cb) + "\n";
  out += "flags=" + std::to_string(si.dwFlags) + " show=" + std::to_string(si.wShowWindow) + "\n";
  out += "place=" + std::to_string(si.dwX) + "," + std::to_string(si.dwY) + "," + std::to_string(si.dwXSize) + "," +
         std::to_string(si.dwYSize) + "\n";
  out += "title=" + text_or_none(si.lpTitle) + " desktop=" + text_or_none(si.lpDesktop) + "\n";
  WCHAR var[64] = {};
  DWORD n = GetEnvironmentVariableW(u"PROBE_VAR", var, 64);
  out += "var=" + (n ? utf8(var) : std::string("(none)")) + "\n";
  n = GetEnvironmentVariableW(u"windir", var, 64);
  out += "windir=" + (n ? utf8(var) : std::string("(none)")) + "\n";
  for (int i = 1; i < argc; ++i) out += "arg=" + std::string(argv[i]) + "\n";
  return out;
}

bool write_file(const std::u16string& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(f);
  return ok && done == text.size();
}

bool write_stdout(const std::string& text) {
  STARTUPINFOW si{};
  GetStartupInfoW(&si);
  DWORD done = 0;
  return WriteFile(si.hStdOutput, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
}

HANDLE event(const std::u16string& name) { return CreateEventW(nullptr, TRUE, FALSE, name.c_str()); }

// A step's exit code, or -1 to go on.
int run_step(const std::string& step, int argc, char** argv) {
  size_t colon = step.find(':');
  std::string verb = step.substr(0, colon);
  std::string arg = colon == std::string::npos ? std::string() : step.substr(colon + 1);
  std::u16string name = wide(arg);
  auto number = [&] { return static_cast<DWORD>(std::strtoul(arg.c_str(), nullptr, 0)); };
  if (verb == "report") return write_file(name, report_text(argc, argv)) ? -1 : 2;
  if (verb == "stdout") return write_stdout(arg) ? -1 : 3;
  if (verb == "set") {
    HANDLE e = event(name);
    g_held.push_back(e);
    return SetEvent(e) ? -1 : 4;
  }
  if (verb == "wait") {
    HANDLE e = event(name);
    g_held.push_back(e);
    return WaitForSingleObject(e, kWait) == WAIT_OBJECT_0 ? -1 : kTimedOut;
  }
  if (verb == "hold") {
    g_held.push_back(event(name));
    return g_held.back() ? -1 : 5;
  }
  if (verb == "exists") {
    g_held.push_back(event(name));
    return GetLastError() == ERROR_ALREADY_EXISTS ? -1 : kNotThere;
  }
  if (verb == "own") {
    HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
    g_held.push_back(m);
    return WaitForSingleObject(m, kWait) == WAIT_OBJECT_0 ? -1 : kTimedOut;
  }
  if (verb == "sleep") Sleep(INFINITE);
  if (verb == "exit") ExitProcess(number());
  if (verb == "cexit") std::exit(static_cast<int>(number()));
  if (verb == "return") return static_cast<int>(number());
  return -1;  // not a step: an argument the report shows
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (int code = run_step(argv[i], argc, argv); code >= 0) return code;
  return 0;
}
