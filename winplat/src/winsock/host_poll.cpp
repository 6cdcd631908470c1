// The host side of readiness waits.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "winsock/host_socket.h"

namespace winplat::ws::host {

int poll(std::span<PollItem> items, std::optional<std::chrono::nanoseconds> timeout, int& ready) {
  std::vector<pollfd> fds;
  fds.reserve(items.size());
  for (const auto& i : items) {
    short events = 0;
    if (i.want_read) events |= POLLIN | POLLRDHUP;
    if (i.want_write) events |= POLLOUT;
    if (i.want_except) events |= POLLPRI;
    fds.push_back(pollfd{i.fd, events, 0});
  }
  auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::nanoseconds(0));
  int n;
  for (;;) {
    timespec ts{}, *limit = nullptr;
    if (timeout) {
      auto left = std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration(0));
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      ts = timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      limit = &ts;
    }
    n = ::ppoll(fds.data(), fds.size(), limit, nullptr);
    if (n >= 0 || errno != EINTR) break;
  }
  if (n < 0) return errno;
  ready = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    short r = fds[k].revents;
    PollItem& i = items[k];
    i.readable = (r & POLLIN) != 0;
    i.writable = (r & POLLOUT) != 0;
    i.except = (r & POLLPRI) != 0;
    i.hangup = (r & (POLLHUP | POLLRDHUP)) != 0;
    i.failed = (r & (POLLERR | POLLNVAL)) != 0;
    if (r) ++ready;
  }
  return 0;
}

}  // namespace winplat::ws::host
