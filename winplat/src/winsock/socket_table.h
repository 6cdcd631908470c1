// The process's sockets: a SOCKET value names a Socket that owns a host socket and the Windows-visible
// state around it (simulated addresses, connect progress, shutdown directions, option values).
#pragma once
#include <winsock2.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "winsock/endpoint.h"
#include "winsock/host_socket.h"
#include "winsock/port_table.h"

namespace winplat::ws {

enum class ConnectState { none, pending, connected, failed };

struct Socket {
  Socket(int host_fd, Family f, host::Kind k, int proto) : fd(host_fd), family(f), kind(k), protocol(proto) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  bool stream() const { return kind == host::Kind::stream; }
  ports::Proto proto() const { return stream() ? ports::Proto::tcp : ports::Proto::udp; }

  const int fd;
  const Family family;
  const host::Kind kind;
  const int protocol;  // Windows protocol number

  std::mutex lock;  // guards what follows; never held across a blocking host call
  bool nonblocking = false;
  bool listening = false;
  ConnectState connect = ConnectState::none;
  int connect_error = 0;  // WSA error of a failed connect, until SO_ERROR reports it
  bool shut_receive = false, shut_send = false;
  std::optional<Endpoint> local;  // simulated local endpoint once bound
  std::optional<Endpoint> peer;   // simulated peer once connected
  std::optional<ports::Claim> claim;
  uint16_t host_port = 0;  // the host loopback port, once bound
  bool reuse_address = false, exclusive_address = false, broadcast = false, v6_only = true;
  DWORD receive_timeout = 0, send_timeout = 0;
  int receive_buffer = 0, send_buffer = 0;  // as set; 0 = never set
  bool linger_on = false;
  u_short linger_seconds = 0;

  std::atomic<bool> closed{false};  // closesocket ran; calls still in progress fail with WSAEINTR
};

using SocketPtr = std::shared_ptr<Socket>;

SOCKET insert_socket(SocketPtr s);
SocketPtr find_socket(SOCKET s);
// Removes the socket from the table; false when s was not a socket of this process.
bool remove_socket(SOCKET s);
// Closes every socket (the last WSACleanup).
void close_all_sockets();

// Whether WSAStartup is in effect for the process.
bool started();

// The common entry check: WSANOTINITIALISED, then WSAENOTSOCK; nullptr with the last error set.
SocketPtr entry_socket(SOCKET s);

// Binds the host socket to loopback once (a failed simulated bind may be retried); 0 or a WSA error.
int bind_host(Socket& s);
// Records the simulated local endpoint `sim` (port 0: a dynamic one) for the host port; 0 or a WSA error.
int bind_simulated(Socket& s, Endpoint sim);
// Gives the socket a local endpoint if it has none: the host socket is bound to loopback and the
// simulated wildcard address with a free dynamic port is recorded. 0 or a WSA error. Caller holds lock.
int ensure_bound(Socket& s);

// Settles a pending connect from the host socket's state: connected, failed (connect_error set), or
// still pending. `signalled` tells that a poll found the socket writable or in error. Caller holds lock.
void settle_connect(Socket& s, bool signalled);
// The same after a poll of its own that does not wait.
void check_connect(Socket& s);

// For accept/recvfrom: the simulated endpoint behind a host peer (a bound port maps back to its
// simulated port; anything else stays as it is).
Endpoint simulated_peer(ports::Proto proto, const Endpoint& host_peer);

}  // namespace winplat::ws
