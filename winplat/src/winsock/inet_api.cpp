// Byte-order helpers and address text conversions (inet_pton/inet_ntop and the classic forms).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "winsock/endpoint.h"

namespace ws = winplat::ws;

namespace {

u_short swap16(u_short v) { return static_cast<u_short>(v << 8 | v >> 8); }
u_long swap32(u_long v) { return __builtin_bswap32(v); }

size_t address_size(ws::Family f) { return f == ws::Family::v4 ? 4 : 16; }

std::optional<ws::Family> family_arg(INT family) {
  if (family == AF_INET) return ws::Family::v4;
  if (family == AF_INET6) return ws::Family::v6;
  return std::nullopt;
}

INT pton(INT family, std::string_view text, PVOID out) {
  auto f = family_arg(family);
  if (!f) {
    SetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  auto e = *f == ws::Family::v4 ? ws::parse_ipv4(text) : ws::parse_ipv6(text);
  if (!e) return 0;
  std::memcpy(out, e->addr.data(), address_size(*f));
  return 1;
}

// The text of an address, or nullopt with the last error set.
std::optional<std::string> ntop(INT family, const VOID* addr, bool buffer_given) {
  auto f = family_arg(family);
  if (!f) {
    SetLastError(WSAEAFNOSUPPORT);
    return std::nullopt;
  }
  if (!addr || !buffer_given) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  ws::Endpoint e;
  e.family = *f;
  std::memcpy(e.addr.data(), addr, address_size(*f));
  return ws::address_text(e);
}

}  // namespace

WINBASEAPI u_short WINAPI htons(u_short hostshort) {
  return winplat::edge::always("htons", {}, [&]() -> u_short { return swap16(hostshort); });
}
WINBASEAPI u_short WINAPI ntohs(u_short netshort) {
  return winplat::edge::always("ntohs", {}, [&]() -> u_short { return swap16(netshort); });
}
WINBASEAPI u_long WINAPI htonl(u_long hostlong) {
  return winplat::edge::always("htonl", {}, [&]() -> u_long { return swap32(hostlong); });
}
WINBASEAPI u_long WINAPI ntohl(u_long netlong) {
  return winplat::edge::always("ntohl", {}, [&]() -> u_long { return swap32(netlong); });
}

WINBASEAPI ULONG WINAPI inet_addr(const char* cp) {
  return winplat::edge::call("inet_addr", INADDR_NONE, [&]() -> ULONG {
  if (!cp) return INADDR_NONE;
  auto value = ws::parse_ipv4_classic(cp);
  return value ? swap32(*value) : INADDR_NONE;
  });
}

WINBASEAPI char* WINAPI inet_ntoa(struct in_addr in) {
  return winplat::edge::call("inet_ntoa", nullptr, [&]() -> char * {
  thread_local char text[16];  // one buffer per thread, as Windows keeps it
  const auto* b = reinterpret_cast<const unsigned char*>(&in);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
  });
}

WINBASEAPI INT WINAPI inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) {
  return winplat::edge::call("inet_pton", -1, [&]() -> INT {
  if (!pszAddrString || !pAddrBuf) {
    SetLastError(WSAEFAULT);
    return -1;
  }
  try {
    return pton(Family, pszAddrString, pAddrBuf);
  } catch (...) {
    SetLastError(WSA_NOT_ENOUGH_MEMORY);
    return -1;
  }
  });
}

WINBASEAPI INT WINAPI InetPtonW(INT Family, PCWSTR pszAddrString, PVOID pAddrBuf) {
  return winplat::edge::call("InetPtonW", -1, [&]() -> INT {
  if (!pszAddrString || !pAddrBuf) {
    SetLastError(WSAEFAULT);
    return -1;
  }
  try {
    return pton(Family, winplat::to_utf8(winplat::wview(pszAddrString)), pAddrBuf);
  } catch (...) {
    SetLastError(WSA_NOT_ENOUGH_MEMORY);
    return -1;
  }
  });
}

// Writes the text of an address into the caller's buffer of `size` characters.
template <class C>
const C* ntop_into(INT family, const VOID* addr, C* buffer, size_t size) {
  try {
    auto text = ntop(family, addr, buffer != nullptr);
    if (!text) return nullptr;
    if (size <= text->size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    for (size_t i = 0; i <= text->size(); ++i) buffer[i] = static_cast<C>(text->c_str()[i]);
    return buffer;
  } catch (...) {
    SetLastError(WSA_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINBASEAPI PCSTR WINAPI inet_ntop(INT Family, const VOID* pAddr, PSTR pStringBuf, size_t StringBufSize) {
  return winplat::edge::call("inet_ntop", nullptr, [&]() -> PCSTR {
  return ntop_into(Family, pAddr, pStringBuf, StringBufSize);
  });
}

WINBASEAPI PCWSTR WINAPI InetNtopW(INT Family, const VOID* pAddr, PWSTR pStringBuf, size_t StringBufSize) {
  return winplat::edge::call("InetNtopW", nullptr, [&]() -> PCWSTR {
  return ntop_into(Family, pAddr, pStringBuf, StringBufSize);
  });
}
