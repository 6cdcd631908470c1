#include "manager.h"

#include <sddl.h>

#include <span>

#include "common/scoped_handles.h"
#include "manager_request.h"
#include "manager_window.h"
#include "optionui/runtime/ou_server.h"

namespace broker {
namespace {

// Requests reach the manager only through the broker (the server side refuses any other peer); one
// that the broker relayed from another machine carries its address and starts nothing.
bool FromThisMachine(POU_MESSAGE_INFO message) { return message->client && message->client->addressLength == 0; }

void WINAPI OnRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID, LPBYTE payload, DWORD length) {
  ManageReply reply{};
  if (FromThisMachine(message)) AnswerManageRequest(std::span<const BYTE>(payload, payload ? length : 0), reply);
  if (message->replyRoom) RtouResponseMessage(server, message, &reply, sizeof(reply));
  RtouCloseMessage(server, message);
}

// At log-on the manager may start before the service: it waits for the broker, not for a name that
// another manager of this session holds.
constexpr DWORD kBrokerRetryMs = 2000;

POU_SERVER_INFO Register(HANDLE stop) {
  for (;;) {
    if (POU_SERVER_INFO server = RtouInitServerW(kManagerName)) return server;
    if (RtouGetLastError() != OU_ERR_CONNECT) return nullptr;
    if (ManagerWindow::WaitForStop(stop, kBrokerRetryMs)) return nullptr;
  }
}

// One event for every user's manager: each waits on it, the restart tool sets it, only SYSTEM and
// administrators may do more with it.
constexpr WCHAR kStopEventSddl[] = u"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100002;;;AU)";
constexpr DWORD kStopEventRights = SYNCHRONIZE | EVENT_MODIFY_STATE;

HANDLE OpenStopEvent() {
  ScopedLocal<> sd;
  if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kStopEventSddl, SDDL_REVISION_1, sd.put(), nullptr)) {
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd.get(), FALSE};
    if (HANDLE event = CreateEventExW(&sa, kManagerStopEvent, CREATE_EVENT_MANUAL_RESET, kStopEventRights))
      return event;
  }
  return OpenEventW(kStopEventRights, FALSE, kManagerStopEvent);
}

}  // namespace

int RunManager() {
  if (!CouInitLibrary()) return 1;
  ScopedHandle stop(OpenStopEvent());
  if (!stop) return 2;
  ManagerWindow window;
  POU_SERVER_INFO server = Register(stop.get());
  if (!server) return WaitForSingleObject(stop.get(), 0) == WAIT_OBJECT_0 ? 0 : 3;
  int code = RtouSetMessageCallback(server, OnRequest, nullptr) ? 0 : 4;
  if (code == 0) ManagerWindow::WaitForStop(stop.get(), INFINITE);
  RtouCloseServer(server);
  return code;
}

}  // namespace broker
