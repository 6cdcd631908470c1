// An IP endpoint in plain types, shared by the Windows-facing files and the host socket layer: family,
// address bytes in network order (IPv4 in the first four), port in host order.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace winplat::ws {

enum class Family { v4, v6 };

struct Endpoint {
  Family family = Family::v4;
  std::array<uint8_t, 16> addr{};
  uint16_t port = 0;
  uint32_t flowinfo = 0;
  uint32_t scope_id = 0;
  bool operator==(const Endpoint&) const = default;
};

bool is_any(const Endpoint& e);        // 0.0.0.0 or ::
bool is_loopback(const Endpoint& e);   // 127.0.0.0/8 or ::1
bool is_broadcast(const Endpoint& e);  // 255.255.255.255
Endpoint loopback(Family f, uint16_t port = 0);
Endpoint any_address(Family f, uint16_t port = 0);
bool same_address(const Endpoint& a, const Endpoint& b);

// Address text as Windows writes it: dotted decimal, or IPv6 with the longest run of zero groups
// (two or more) shortened to "::" and an IPv4-mapped tail in dotted form. No port, no scope.
std::string address_text(const Endpoint& e);
// Strict forms (inet_pton): four decimal parts for IPv4; IPv6 with at most one "::" and an optional
// dotted IPv4 tail. The port and scope of the result are 0.
std::optional<Endpoint> parse_ipv4(std::string_view text);
std::optional<Endpoint> parse_ipv6(std::string_view text);
std::optional<Endpoint> parse_address(std::string_view text);  // either family
// The classic inet_addr forms: 1 to 4 parts, each decimal, octal (leading 0) or hex (0x), the last
// part filling the remaining bytes ("127.1" is 127.0.0.1).
std::optional<uint32_t> parse_ipv4_classic(std::string_view text);

}  // namespace winplat::ws
