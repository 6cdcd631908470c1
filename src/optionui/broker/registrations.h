// The broker's table of registered servers: each name belongs to one live registrant per terminal
// session, and its requests go to the private pipe handed out at registration.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace broker {

struct Registration {
  std::u16string name;
  std::u16string pipeName;  // plain name under \\.\pipe\ .
  DWORD processId = 0;      // the registrant, as the broker pipe identified it
  DWORD sessionId = 0;
};

// Who asks: a pipe client identified by its real process and session, or a remote TCP peer.
struct Requester {
  bool remote = false;
  DWORD processId = 0;
  DWORD sessionId = 0;
};

// kStatus* codes of broker_status.h, 0 on success.
DWORD RegisterServer(const std::u16string& name, const Requester& who, std::u16string& pipeName);
DWORD UnregisterServer(const std::u16string& name, const Requester& who);
// The server a request for `name` goes to: the one in the requester's own session, else the one in
// the session whose user is `userName`, else the oldest live one. Dead registrants are dropped.
std::optional<Registration> FindServer(const std::u16string& name, const Requester& who,
                                       const std::u16string& userName);
DWORD LiveServerCount();

// Whether the process still runs.
bool ProcessAlive(DWORD processId);

}  // namespace broker
