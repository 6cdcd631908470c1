#include "winsock/endpoint.h"

#include <cstdio>
#include <vector>

namespace winplat::ws {
namespace {

bool all_zero(const Endpoint& e, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (e.addr[i]) return false;
  return true;
}

bool is_v4_mapped(const Endpoint& e) {
  for (size_t i = 0; i < 10; ++i)
    if (e.addr[i]) return false;
  return e.addr[10] == 0xff && e.addr[11] == 0xff;
}

std::string dotted(const uint8_t* b) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// The longest run of at least two zero groups, first on ties: [start, start + length).
std::pair<int, int> longest_zero_run(const uint16_t* groups, int count) {
  int best = -1, best_len = 0;
  for (int i = 0; i < count;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < count && groups[j] == 0) ++j;
    if (j - i > best_len) best = i, best_len = j - i;
    i = j;
  }
  return best_len >= 2 ? std::pair{best, best_len} : std::pair{-1, 0};
}

std::string ipv6_text(const Endpoint& e) {
  bool mapped = is_v4_mapped(e);
  int count = mapped ? 6 : 8;
  uint16_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(e.addr[2 * i] << 8 | e.addr[2 * i + 1]);
  auto [run, run_len] = longest_zero_run(groups, count);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i == run) {
      text += "::";
      i += run_len - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    char part[8];
    std::snprintf(part, sizeof part, "%x", groups[i]);
    text += part;
  }
  if (mapped) {
    if (text.back() != ':') text += ':';
    text += dotted(&e.addr[12]);
  }
  return text;
}

bool parse_decimal_byte(std::string_view part, uint8_t& out) {
  if (part.empty() || part.size() > 3) return false;
  unsigned v = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 255 || (part.size() > 1 && part[0] == '0')) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

bool parse_dotted(std::string_view text, uint8_t* out) {
  for (int i = 0; i < 4; ++i) {
    size_t dot = text.find('.');
    std::string_view part = i < 3 ? text.substr(0, dot) : text;
    if ((i < 3 && dot == std::string_view::npos) || !parse_decimal_byte(part, out[i])) return false;
    if (i < 3) text.remove_prefix(dot + 1);
  }
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses colon-separated hex groups (and a dotted tail when allowed) into `groups`.
bool parse_groups(std::string_view text, std::vector<uint16_t>& groups, bool tail_allowed) {
  if (text.empty()) return true;
  for (;;) {
    size_t colon = text.find(':');
    std::string_view part = text.substr(0, colon);
    if (colon == std::string_view::npos && tail_allowed && part.find('.') != std::string_view::npos) {
      uint8_t b[4];
      if (!parse_dotted(part, b)) return false;
      groups.push_back(static_cast<uint16_t>(b[0] << 8 | b[1]));
      groups.push_back(static_cast<uint16_t>(b[2] << 8 | b[3]));
      return true;
    }
    if (part.empty() || part.size() > 4) return false;
    unsigned v = 0;
    for (char c : part) {
      int d = hex_digit(c);
      if (d < 0) return false;
      v = v << 4 | static_cast<unsigned>(d);
    }
    groups.push_back(static_cast<uint16_t>(v));
    if (colon == std::string_view::npos) return true;
    text.remove_prefix(colon + 1);
  }
}

bool digits_of_base(std::string_view part, unsigned base, uint64_t& value) {
  if (part.empty()) return base == 8;  // a lone "0" leaves an empty octal tail
  value = 0;
  for (char c : part) {
    int d = hex_digit(c);
    if (d < 0 || static_cast<unsigned>(d) >= base) return false;
    value = value * base + static_cast<unsigned>(d);
    if (value > 0xffffffffu) return false;
  }
  return true;
}

bool classic_part(std::string_view part, uint64_t& value) {
  value = 0;
  if (part.size() > 1 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X'))
    return part.size() > 2 && digits_of_base(part.substr(2), 16, value);
  if (part.size() > 1 && part[0] == '0') return digits_of_base(part.substr(1), 8, value);
  return !part.empty() && digits_of_base(part, 10, value);
}

}  // namespace

bool is_any(const Endpoint& e) { return all_zero(e, e.family == Family::v4 ? 4 : 16); }

bool is_loopback(const Endpoint& e) {
  if (e.family == Family::v4) return e.addr[0] == 127;
  return all_zero(e, 15) && e.addr[15] == 1;
}

bool is_broadcast(const Endpoint& e) {
  return e.family == Family::v4 && e.addr[0] == 255 && e.addr[1] == 255 && e.addr[2] == 255 && e.addr[3] == 255;
}

Endpoint loopback(Family f, uint16_t port) {
  Endpoint e;
  e.family = f;
  e.port = port;
  if (f == Family::v4) {
    e.addr[0] = 127;
    e.addr[3] = 1;
  } else {
    e.addr[15] = 1;
  }
  return e;
}

Endpoint any_address(Family f, uint16_t port) {
  Endpoint e;
  e.family = f;
  e.port = port;
  return e;
}

bool same_address(const Endpoint& a, const Endpoint& b) { return a.family == b.family && a.addr == b.addr; }

std::string address_text(const Endpoint& e) { return e.family == Family::v4 ? dotted(e.addr.data()) : ipv6_text(e); }

std::optional<Endpoint> parse_ipv4(std::string_view text) {
  Endpoint e;
  if (!parse_dotted(text, e.addr.data())) return std::nullopt;
  return e;
}

std::optional<Endpoint> parse_ipv6(std::string_view text) {
  size_t gap = text.find("::");
  std::vector<uint16_t> head, tail;
  if (gap == std::string_view::npos) {
    if (!parse_groups(text, head, true) || head.size() != 8) return std::nullopt;
  } else {
    if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
    if (!parse_groups(text.substr(0, gap), head, false) || !parse_groups(text.substr(gap + 2), tail, true) ||
        head.size() + tail.size() > 7)
      return std::nullopt;
  }
  Endpoint e;
  e.family = Family::v6;
  head.resize(8 - tail.size(), 0);
  head.insert(head.end(), tail.begin(), tail.end());
  for (int i = 0; i < 8; ++i) {
    e.addr[2 * i] = static_cast<uint8_t>(head[i] >> 8);
    e.addr[2 * i + 1] = static_cast<uint8_t>(head[i]);
  }
  return e;
}

std::optional<Endpoint> parse_address(std::string_view text) {
  if (auto v4 = parse_ipv4(text)) return v4;
  return parse_ipv6(text);
}

std::optional<uint32_t> parse_ipv4_classic(std::string_view text) {
  uint64_t parts[4];
  size_t count = 0;
  for (;;) {
    if (count == 4) return std::nullopt;
    size_t dot = text.find('.');
    if (!classic_part(text.substr(0, dot), parts[count++])) return std::nullopt;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  uint32_t value = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    if (parts[i] > 255) return std::nullopt;
    value |= static_cast<uint32_t>(parts[i]) << (24 - 8 * i);
  }
  uint64_t last_max = 0xffffffffull >> (8 * (count - 1));
  if (parts[count - 1] > last_max) return std::nullopt;
  return value | static_cast<uint32_t>(parts[count - 1]);
}

}  // namespace winplat::ws
