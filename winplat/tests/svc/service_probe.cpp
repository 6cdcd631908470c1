// A service program for the service manager tests. argv[1] picks its behaviour:
//   normal         reports running (stop accepted) and stops on SERVICE_CONTROL_STOP
//   plain          the same with a handler registered by RegisterServiceCtrlHandlerW
//   ignore-stop    reports running with stop accepted, and does nothing on the stop control
//   start-pending  reports start pending (check point 1, wait hint 5000) and stays so
//   no-dispatcher  never reaches its dispatcher
//   exit           ends at once
// Where it runs, user control 200 ends the process without a report and user control 201 never returns. The program
// appends what it sees to C:\svc\<service>.txt (ServiceMain's arguments, account, session, controls) and sets the event
// "Global\svcprobe.<service>.running" once it has reported its state.
#include <windows.h>
#include <wtsapi32.h>

#include <string>

namespace {

std::u16string g_mode;
std::u16string g_name;
SERVICE_STATUS_HANDLE g_handle = nullptr;
HANDLE g_stop = nullptr;

void report(const std::u16string& line) {
  std::u16string path = u"C:\\svc\\" + g_name + u".txt";
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::u16string text = line + u"\n";
  char utf8[1024];
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8, sizeof utf8, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(f, utf8, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(f);
}

std::u16string number(DWORD n) {
  std::u16string s;
  do s.insert(s.begin(), static_cast<char16_t>(u'0' + n % 10));
  while (n /= 10);
  return s;
}

void set_state(DWORD state, DWORD accepted, DWORD check_point = 0, DWORD wait_hint = 0) {
  SERVICE_STATUS s{SERVICE_WIN32_OWN_PROCESS, state, accepted, NO_ERROR, 0, check_point, wait_hint};
  SetServiceStatus(g_handle, &s);
}

DWORD WINAPI handler(DWORD control, DWORD, LPVOID, LPVOID) {
  report(u"control=" + number(control));
  if (control == 200) ExitProcess(3);
  if (control == 201) Sleep(120000);
  if (control == SERVICE_CONTROL_STOP && g_mode != u"ignore-stop") {
    set_state(SERVICE_STOP_PENDING, 0);
    SetEvent(g_stop);
  }
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_INTERROGATE) return NO_ERROR;
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI plain_handler(DWORD control) { handler(control, 0, nullptr, nullptr); }

void WINAPI service_main(DWORD argc, LPWSTR* argv) {
  g_name = argv[0];
  g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_handle = g_mode == u"plain" ? RegisterServiceCtrlHandlerW(argv[0], plain_handler)
                                : RegisterServiceCtrlHandlerExW(argv[0], handler, nullptr);
  for (DWORD i = 0; i < argc; ++i) report(u"arg=" + std::u16string(argv[i]));
  WCHAR user[64] = {};
  DWORD size = 64;
  GetUserNameW(user, &size);
  DWORD session = 99;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  report(u"user=" + std::u16string(user));
  report(u"session=" + number(session));
  if (g_mode == u"start-pending")
    set_state(SERVICE_START_PENDING, 0, 1, 5000);
  else
    set_state(SERVICE_RUNNING, SERVICE_ACCEPT_STOP);
  std::u16string running = u"Global\\svcprobe." + g_name + u".running";
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, running.c_str());
  SetEvent(event);
  CloseHandle(event);
  WaitForSingleObject(g_stop, INFINITE);
  set_state(SERVICE_STOPPED, 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "normal";
  g_mode = std::u16string(mode.begin(), mode.end());
  if (mode == "exit") return 5;
  if (mode == "no-dispatcher") {
    Sleep(120000);
    return 6;
  }
  WCHAR name[] = u"Probe";
  SERVICE_TABLE_ENTRYW table[] = {{name, service_main}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) return 7;
  return 0;
}
