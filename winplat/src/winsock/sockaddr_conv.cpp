#include "winsock/sockaddr_conv.h"

#include <cstring>

namespace winplat::ws {

int record_size(Family f) { return f == Family::v4 ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6); }

std::optional<Family> family_of(int windows_family) {
  if (windows_family == AF_INET) return Family::v4;
  if (windows_family == AF_INET6) return Family::v6;
  return std::nullopt;
}

int windows_family(Family f) { return f == Family::v4 ? AF_INET : AF_INET6; }

std::optional<Endpoint> read_sockaddr(const sockaddr* name, int namelen, std::optional<Family> expected, int& error) {
  error = WSAEFAULT;
  if (!name || namelen < static_cast<int>(sizeof(ADDRESS_FAMILY))) return std::nullopt;
  auto family = family_of(name->sa_family);
  if (!family || (expected && *family != *expected)) {
    error = namelen < static_cast<int>(sizeof(SOCKADDR)) ? WSAEFAULT : WSAEAFNOSUPPORT;
    return std::nullopt;
  }
  if (namelen < record_size(*family)) return std::nullopt;
  Endpoint e;
  e.family = *family;
  if (*family == Family::v4) {
    SOCKADDR_IN in;
    std::memcpy(&in, name, sizeof in);
    std::memcpy(e.addr.data(), &in.sin_addr, 4);
    e.port = static_cast<uint16_t>((in.sin_port & 0xff) << 8 | in.sin_port >> 8);
  } else {
    SOCKADDR_IN6 in6;
    std::memcpy(&in6, name, sizeof in6);
    std::memcpy(e.addr.data(), &in6.sin6_addr, 16);
    e.port = static_cast<uint16_t>((in6.sin6_port & 0xff) << 8 | in6.sin6_port >> 8);
    e.flowinfo = in6.sin6_flowinfo;
    e.scope_id = in6.sin6_scope_id;
  }
  error = 0;
  return e;
}

int write_sockaddr(const Endpoint& e, sockaddr* out, int* len) {
  int size = record_size(e.family);
  if (!out || !len || *len < size) return WSAEFAULT;
  auto port = static_cast<USHORT>((e.port & 0xff) << 8 | e.port >> 8);
  if (e.family == Family::v4) {
    SOCKADDR_IN in{};
    in.sin_family = AF_INET;
    in.sin_port = port;
    std::memcpy(&in.sin_addr, e.addr.data(), 4);
    std::memcpy(out, &in, sizeof in);
  } else {
    SOCKADDR_IN6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = port;
    in6.sin6_flowinfo = e.flowinfo;
    in6.sin6_scope_id = e.scope_id;
    std::memcpy(&in6.sin6_addr, e.addr.data(), 16);
    std::memcpy(out, &in6, sizeof in6);
  }
  *len = size;
  return 0;
}

}  // namespace winplat::ws
