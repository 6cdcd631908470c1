// The terminal sessions of this machine: machine.ini [sessions], one line per session
//   <id>=<WinStationName>,<state>[,<user>[,<client name>]]
// with the state as a WTS_CONNECTSTATE_CLASS name (Active, Disconnected, ...) or number. Without the
// section: 0=Services,Disconnected and 1=Console,Active,<the machine's user>.
#pragma once
#include <wtsapi32.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::wts {

struct Session {
  DWORD id = 0;
  std::u16string station;
  WTS_CONNECTSTATE_CLASS state = WTSDown;
  std::u16string user;
  std::u16string client;
};

// In id order; lines that cannot be read are left out.
std::vector<Session> sessions();
std::optional<Session> find_session(DWORD id);
// Whether a user sits at the session's desktop to see a message.
bool has_desktop(const Session& s);

}  // namespace winplat::wts
