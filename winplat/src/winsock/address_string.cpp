// WSAAddressToString and WSAStringToAddress: "127.0.0.1:29107", "[::1]:29107", "::1", "fe80::1%4";
// the port only when it is not 0, brackets only around an IPv6 address with a port.
#include <winsock2.h>

#include <cstring>
#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "winsock/endpoint.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

std::string endpoint_text(const ws::Endpoint& e) {
  std::string text = ws::address_text(e);
  if (e.family == ws::Family::v6 && e.scope_id) text += "%" + std::to_string(e.scope_id);
  if (e.port == 0) return text;
  if (e.family == ws::Family::v6) text = "[" + text + "]";
  return text + ":" + std::to_string(e.port);
}

bool parse_number(std::string_view text, uint32_t max, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

std::optional<ws::Endpoint> parse_v4(std::string_view text) {
  uint32_t port = 0;
  size_t colon = text.find(':');
  if (colon != std::string_view::npos && !parse_number(text.substr(colon + 1), 0xffff, port)) return std::nullopt;
  auto value = ws::parse_ipv4_classic(text.substr(0, colon));
  if (!value) return std::nullopt;
  ws::Endpoint e;
  for (int i = 0; i < 4; ++i) e.addr[i] = static_cast<uint8_t>(*value >> (24 - 8 * i));
  e.port = static_cast<uint16_t>(port);
  return e;
}

std::optional<ws::Endpoint> parse_v6(std::string_view text) {
  uint32_t port = 0, scope = 0;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || !parse_number(rest.substr(1), 0xffff, port))) return std::nullopt;
    text = text.substr(1, close - 1);
  }
  size_t percent = text.find('%');
  if (percent != std::string_view::npos && !parse_number(text.substr(percent + 1), 0xffffffffu, scope))
    return std::nullopt;
  auto e = ws::parse_ipv6(text.substr(0, percent));
  if (!e) return std::nullopt;
  e->port = static_cast<uint16_t>(port);
  e->scope_id = scope;
  return e;
}

// Copies text with its NUL when the buffer holds it; *len gets the length with the NUL either way.
template <class C>
int copy_out(const std::string& text, C* out, LPDWORD len) {
  auto needed = static_cast<DWORD>(text.size() + 1);
  if (!out || *len < needed) {
    *len = needed;
    return ws::fail(WSAEFAULT);
  }
  for (size_t i = 0; i <= text.size(); ++i) out[i] = static_cast<C>(text.c_str()[i]);
  *len = needed;
  return 0;
}

template <class C>
INT address_to_string(LPSOCKADDR address, DWORD length, C* out, LPDWORD out_len) {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  if (!address || !out_len) return ws::fail(WSAEFAULT);
  if (length >= sizeof(ADDRESS_FAMILY) && !ws::family_of(address->sa_family)) return ws::fail(WSAEINVAL);
  int error = 0;
  auto e = ws::read_sockaddr(address, static_cast<int>(length), std::nullopt, error);
  if (!e) return ws::fail(error);
  return copy_out(endpoint_text(*e), out, out_len);
}

INT string_to_address(std::string_view text, INT family, LPSOCKADDR address, LPINT length) {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED);
  auto f = ws::family_of(family);
  if (!f) return ws::fail(WSAEINVAL);
  if (!length) return ws::fail(WSAEFAULT);
  int size = ws::record_size(*f);
  if (!address || *length < size) {
    *length = size;
    return ws::fail(WSAEFAULT);
  }
  auto e = *f == ws::Family::v4 ? parse_v4(text) : parse_v6(text);
  if (!e) return ws::fail(WSAEINVAL);
  std::memset(address, 0, static_cast<size_t>(size));
  return ws::write_sockaddr(*e, address, length) ? ws::fail(WSAEFAULT) : 0;
}

}  // namespace

WINBASEAPI INT WINAPI WSAAddressToStringW(LPSOCKADDR lpsaAddress, DWORD dwAddressLength, LPWSAPROTOCOL_INFOW,
                                          LPWSTR lpszAddressString, LPDWORD lpdwAddressStringLength) {
  return winplat::edge::call("WSAAddressToStringW", SOCKET_ERROR, [&]() -> INT {
    return address_to_string(lpsaAddress, dwAddressLength, lpszAddressString, lpdwAddressStringLength);
  });
}

WINBASEAPI INT WINAPI WSAAddressToStringA(LPSOCKADDR lpsaAddress, DWORD dwAddressLength, LPWSAPROTOCOL_INFOA,
                                          LPSTR lpszAddressString, LPDWORD lpdwAddressStringLength) {
  return winplat::edge::call("WSAAddressToStringA", SOCKET_ERROR, [&]() -> INT {
    return address_to_string(lpsaAddress, dwAddressLength, lpszAddressString, lpdwAddressStringLength);
  });
}

WINBASEAPI INT WINAPI WSAStringToAddressW(LPWSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOW,
                                          LPSOCKADDR lpAddress, LPINT lpAddressLength) {
  return winplat::edge::call("WSAStringToAddressW", SOCKET_ERROR, [&]() -> INT {
    if (!AddressString) return ws::fail(WSAEINVAL);
    return string_to_address(winplat::to_utf8(winplat::wview(AddressString)), AddressFamily, lpAddress,
                             lpAddressLength);
  });
}

WINBASEAPI INT WINAPI WSAStringToAddressA(LPSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOA,
                                          LPSOCKADDR lpAddress, LPINT lpAddressLength) {
  return winplat::edge::call("WSAStringToAddressA", SOCKET_ERROR, [&]() -> INT {
    if (!AddressString) return ws::fail(WSAEINVAL);
    return string_to_address(AddressString, AddressFamily, lpAddress, lpAddressLength);
  });
}
