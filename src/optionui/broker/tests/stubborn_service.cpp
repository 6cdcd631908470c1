// A service program that reports running and ignores every stop request, until the event
// "Global\BrokerTest.StubbornEnd" is set.
#include <windows.h>
#include <winsvc.h>

namespace {

SERVICE_STATUS_HANDLE handle = nullptr;

DWORD WINAPI Control(DWORD, DWORD, LPVOID, LPVOID) { return NO_ERROR; }

void WINAPI Main(DWORD, LPWSTR*) {
  handle = RegisterServiceCtrlHandlerExW(u"ZpsOuService", Control, nullptr);
  SERVICE_STATUS status{SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, SERVICE_ACCEPT_STOP, NO_ERROR, 0, 0, 0};
  SetServiceStatus(handle, &status);
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.StubbornEnd");
  WaitForSingleObject(end, INFINITE);
  status.dwCurrentState = SERVICE_STOPPED;
  SetServiceStatus(handle, &status);
}

}  // namespace

int main() {
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<LPWSTR>(u"ZpsOuService"), Main}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
