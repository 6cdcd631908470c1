// The progress of a non-blocking connect, as select and SO_ERROR report it.
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace winplat::ws {

void settle_connect(Socket& s, bool signalled) {
  if (s.connect != ConnectState::pending || !signalled) return;
  int error = 0;
  if (host::take_error(s.fd, error) != 0) error = 0;
  if (error == 0) {
    s.connect = ConnectState::connected;
    return;
  }
  s.connect = ConnectState::failed;
  s.connect_error = wsa_from_errno(error);
}

void check_connect(Socket& s) {
  if (s.connect != ConnectState::pending) return;
  host::PollItem item{s.fd, false, true, false, false, false, false, false, false};
  int ready = 0;
  if (host::poll({&item, 1}, std::chrono::nanoseconds(0), ready) == 0)
    settle_connect(s, item.writable || item.failed || item.hangup);
}

}  // namespace winplat::ws
