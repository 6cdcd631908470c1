// The host's socket API behind plain types. The Windows-facing files include <winsock2.h>, whose names
// clash with the C library's socket headers; the host_*.cpp files include only the latter. Every call
// returns 0 or the host errno value; nothing here knows Windows numbers.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "winsock/endpoint.h"

namespace winplat::ws::host {

enum class Kind { stream, datagram };

// Flags of send and receive calls (the same bits as the Windows MSG_* values).
enum : int { kOob = 0x1, kPeek = 0x2, kDontRoute = 0x4, kWaitAll = 0x8 };

struct Buffer {
  void* data;
  size_t size;
};

int open(Family family, Kind kind, int& fd);
void close(int fd);
int set_nonblocking(int fd, bool on);
// Binds the host loopback address of the family on a port the host chooses; reports that port.
int bind_loopback(int fd, Family family, uint16_t& host_port);
int listen(int fd, int backlog);
int accept(int fd, bool nonblocking, int& accepted, Endpoint& peer);
int connect(int fd, const Endpoint& to);
int shutdown(int fd, bool receive, bool send);

// Gathers and scatters over buffers; `to`/`from` for datagrams. A datagram longer than the buffers
// sets `truncated`.
int send(int fd, std::span<const Buffer> buffers, int flags, const Endpoint* to, size_t& sent);
int receive(int fd, std::span<const Buffer> buffers, int flags, Endpoint* from, size_t& received, bool& truncated);

int local_endpoint(int fd, Endpoint& out);
int peer_endpoint(int fd, Endpoint& out);

enum class Option { keep_alive, broadcast, receive_buffer, send_buffer, no_delay, v6_only, out_of_band_inline };
int set_option(int fd, Option option, int value);
int get_option(int fd, Option option, int& value);
int set_linger(int fd, bool on, int seconds);
// 0 disables the time-out.
int set_timeout(int fd, bool receive, std::chrono::nanoseconds timeout);
// The pending error of the socket (a failed non-blocking connect), read once and cleared.
int take_error(int fd, int& error);
int bytes_readable(int fd, int& bytes);

struct PollItem {
  int fd;
  bool want_read, want_write, want_except;
  bool readable, writable, except, hangup, failed;  // results
};
// Waits until an item is ready or the time-out passes (nullopt: no limit); `ready` counts items with
// a result. EINTR is retried with the time left.
int poll(std::span<PollItem> items, std::optional<std::chrono::nanoseconds> timeout, int& ready);

}  // namespace winplat::ws::host
