// The host side of a pipe connection: Unix-domain stream sockets whose files live in the machine's
// run folder. Stream sockets carry any message size (with our own framing, see wire.h), where
// sequenced-packet sockets would cap a message at the socket buffer and could not tell an empty
// message from the end of the connection.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace winplat::pipes {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release();
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct PeerCred {
  int pid = 0;
  uint32_t uid = 0;
};

// A non-blocking listening socket bound at `path` (an old file there is replaced), readable and
// writable by this host user only. Returns an invalid fd with errno set on failure.
UniqueFd listen_at(const std::filesystem::path& path);
// A non-blocking connection to the socket at `path`; invalid with errno set on failure.
UniqueFd connect_to(const std::filesystem::path& path);
// The next waiting connection (non-blocking); invalid when none (errno EAGAIN) or on failure.
UniqueFd accept_from(int listen_fd);
std::optional<PeerCred> peer_cred(int fd);
// Bytes this end has written that the peer has not yet taken from its socket.
size_t unread_by_peer(int fd);
// Whether the peer has closed its end.
bool peer_hung_up(int fd);

// Sends as much as the socket takes now; the count sent, or -1 with errno (EAGAIN is 0 sent).
ssize_t send_some(int fd, const uint8_t* data, size_t length);
// Receives what has arrived; 0 at the end of the stream, -1 with errno (EAGAIN when nothing waits).
ssize_t receive_some(int fd, uint8_t* out, size_t room);
// Sends everything, waiting for room; false when the peer has gone.
bool send_all(int fd, const uint8_t* data, size_t length);

}  // namespace winplat::pipes
