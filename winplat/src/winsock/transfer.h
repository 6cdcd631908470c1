// The common core of the send and receive calls (send, sendto, WSASend; recv, recvfrom, WSARecv).
#pragma once
#include <span>

#include "winsock/socket_table.h"

namespace winplat::ws {

// 0 or a WSA error. `to` is used by datagram sockets only (nullptr: the connected peer).
int send_data(Socket& s, std::span<const host::Buffer> buffers, int flags, const Endpoint* to, size_t& sent);
// 0 or a WSA error; a datagram longer than the buffers fills them and gives WSAEMSGSIZE. `from` gets
// the simulated sender of a datagram.
int receive_data(Socket& s, std::span<const host::Buffer> buffers, int flags, Endpoint* from, size_t& received);

}  // namespace winplat::ws
