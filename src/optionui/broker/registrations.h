// The broker's table of registered servers: each name belongs to one live registrant per terminal
// session, and its requests go to the private pipe handed out at registration.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace broker {

struct Registration {
  std::u16string name;
  std::u16string pipeName;  // plain name under \\.\pipe\ .
  DWORD processId = 0;      // the registrant, as the broker pipe identified it
  DWORD sessionId = 0;
  std::u16string account;         // the registrant's user SID ("S-1-5-...")
  std::shared_ptr<void> process;  // the registrant's process, kept open: its liveness is a zero wait
};

// Who asks: a pipe client identified by its real process and session, or a remote TCP peer.
struct Requester {
  bool remote = false;
  DWORD processId = 0;
  DWORD sessionId = 0;
  std::u16string account;  // user SID of a pipe client; empty for a remote peer
};

// One process holds at most this many names, so no loop can grow the table without end.
inline constexpr size_t kMaxNamesPerProcess = 64;

// kStatus* codes of broker_status.h, 0 on success.
DWORD RegisterServer(const std::u16string& name, const Requester& who, std::u16string& pipeName);
DWORD UnregisterServer(const std::u16string& name, const Requester& who);
// The server a request for `name` goes to. With a user name: the registration of that account. Without
// one: the registration of the requester's own session and account, else the only holder of the name.
// nullopt (no server) when none, or several, fit.
std::optional<Registration> FindServer(const std::u16string& name, const Requester& who,
                                       const std::u16string& userName);
DWORD LiveServerCount();

}  // namespace broker
