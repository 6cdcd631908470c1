// select with the Windows fd_set: arrays of SOCKET values, nfds ignored, the sets rewritten to hold the
// ready sockets, and the result the total over the three sets. A non-blocking connect shows in the
// write set when it succeeded and in the except set when it failed. The time-out runs on the machine
// clock.
#include <winsock2.h>

#include <algorithm>
#include <vector>

#include "base/api_edge.h"
#include "base/clock.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

struct Watched {
  SOCKET value;
  ws::SocketPtr sock;
  bool in_read = false, in_write = false, in_except = false;
  bool read_ready = false, write_ready = false, except_ready = false;
  bool quiet = false;  // the host reports something select does not count: not polled again
};

Watched* find(std::vector<Watched>& all, SOCKET s) {
  for (auto& w : all)
    if (w.value == s) return &w;
  return nullptr;
}

// Adds the sockets of one set; WSAENOTSOCK for a value that is not a socket.
int gather(std::vector<Watched>& all, const fd_set* set, bool Watched::*member) {
  if (!set) return 0;
  for (u_int i = 0; i < set->fd_count; ++i) {
    Watched* w = find(all, set->fd_array[i]);
    if (!w) {
      auto sock = ws::find_socket(set->fd_array[i]);
      if (!sock) return WSAENOTSOCK;
      all.push_back(Watched{set->fd_array[i], std::move(sock)});
      w = &all.back();
    }
    w->*member = true;
  }
  return 0;
}

ws::host::PollItem poll_item(Watched& w) {
  ws::Socket& s = *w.sock;
  std::lock_guard g(s.lock);
  bool pending = s.connect == ws::ConnectState::pending;
  bool active = s.listening || !s.stream() || s.connect == ws::ConnectState::connected || pending;
  int fd = active && !w.quiet ? s.fd : -1;  // an idle stream socket is never ready
  return ws::host::PollItem{fd, w.in_read, w.in_write || pending, w.in_except, false, false, false, false, false};
}

// Applies one poll result under the Windows rules.
void evaluate(Watched& w, const ws::host::PollItem& r) {
  ws::Socket& s = *w.sock;
  std::lock_guard g(s.lock);
  bool was_pending = s.connect == ws::ConnectState::pending;
  ws::settle_connect(s, r.writable || r.failed || r.hangup);
  bool connected = s.connect == ws::ConnectState::connected;
  bool failed = s.connect == ws::ConnectState::failed;
  w.read_ready = w.in_read && (s.listening || connected || !s.stream()) && (r.readable || r.hangup || r.failed);
  w.write_ready = w.in_write && (connected || !s.stream()) && r.writable;
  w.except_ready = w.in_except && (failed || r.except);
  bool ready = w.read_ready || w.write_ready || w.except_ready;
  bool changed = was_pending && s.connect != ws::ConnectState::pending;
  if (!ready && !changed && r.fd >= 0 && (r.readable || r.writable || r.except || r.hangup || r.failed)) w.quiet = true;
}

int count_ready(const std::vector<Watched>& all) {
  int n = 0;
  for (const auto& w : all) n += w.read_ready + w.write_ready + w.except_ready;
  return n;
}

void keep_ready(fd_set* set, const std::vector<Watched>& all, bool Watched::*ready) {
  if (!set) return;
  u_int kept = 0;
  for (u_int i = 0; i < set->fd_count; ++i) {
    SOCKET s = set->fd_array[i];
    for (const auto& w : all)
      if (w.value == s && w.*ready) set->fd_array[kept++] = s;
  }
  set->fd_count = kept;
}

// A failed connect is ready without asking the host.
bool ready_without_poll(Watched& w) {
  std::lock_guard g(w.sock->lock);
  w.except_ready = w.in_except && w.sock->connect == ws::ConnectState::failed;
  return w.except_ready;
}

int wait_ready(std::vector<Watched>& all, std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    bool any = false;
    for (auto& w : all) any |= ready_without_poll(w);
    std::vector<ws::host::PollItem> items;
    for (auto& w : all) items.push_back(poll_item(w));
    std::optional<std::chrono::nanoseconds> left;
    if (any)
      left = std::chrono::nanoseconds(0);  // only look at the others
    else if (deadline)
      left = std::max(std::chrono::nanoseconds(0), *deadline - std::chrono::steady_clock::now());
    int polled = 0;
    if (int err = ws::host::poll(items, left, polled)) return ws::wsa_from_errno(err);
    for (size_t i = 0; i < all.size(); ++i) evaluate(all[i], items[i]);
    if (count_ready(all) > 0 || (deadline && std::chrono::steady_clock::now() >= *deadline)) return 0;
  }
}

std::optional<std::chrono::steady_clock::time_point> deadline_of(const struct timeval* timeout) {
  if (!timeout) return std::nullopt;
  // Microseconds of machine time, scaled to host time (host_duration takes whole units); at most
  // about eleven days, which keeps the host nanoseconds in range.
  uint64_t us = static_cast<uint64_t>(timeout->tv_sec) * 1000000u + static_cast<uint64_t>(timeout->tv_usec);
  us = std::min<uint64_t>(us, 1000000000000ull);
  return std::chrono::steady_clock::now() + winplat::clock::host_duration(us) / 1000;
}

int select_sockets(fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct timeval* timeout) {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return ws::fail(WSAEINVAL);
  std::vector<Watched> all;
  if (int err = gather(all, readfds, &Watched::in_read)) return ws::fail(err);
  if (int err = gather(all, writefds, &Watched::in_write)) return ws::fail(err);
  if (int err = gather(all, exceptfds, &Watched::in_except)) return ws::fail(err);
  if (all.empty()) return ws::fail(WSAEINVAL);  // Windows needs at least one socket
  if (int err = wait_ready(all, deadline_of(timeout))) return ws::fail(err);
  keep_ready(readfds, all, &Watched::read_ready);
  keep_ready(writefds, all, &Watched::write_ready);
  keep_ready(exceptfds, all, &Watched::except_ready);
  return count_ready(all);
}

}  // namespace

WINPLAT_EXPORT int WINAPI select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                                 const struct timeval* timeout) {
  return winplat::edge::call("select", SOCKET_ERROR, [&]() -> int {
  try {
    return select_sockets(readfds, writefds, exceptfds, timeout);
  } catch (...) {
    return ws::fail(WSAENOBUFS);
  }
  });
}

WINBASEAPI int WINAPI __WSAFDIsSet(SOCKET fd, fd_set* set) {
  return winplat::edge::always("__WSAFDIsSet", {}, [&]() -> int {
  if (!set) return 0;
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == fd) return 1;
  return 0;
  });
}
