// getaddrinfo / GetAddrInfoW and their frees, getnameinfo / GetNameInfoW. Each result node is one
// block holding the record, its address and (first node only) the canonical name.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <new>
#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "winsock/resolve.h"
#include "winsock/sockaddr_conv.h"
#include "winsock/socket_table.h"
#include "winsock/wsa_errors.h"

namespace ws = winplat::ws;

namespace {

template <class Info>
bool hints_clean(const Info* h) {
  return !h || (h->ai_addrlen == 0 && !h->ai_canonname && !h->ai_addr && !h->ai_next);
}

template <class Info>
ws::Hints hints_of(const Info* h) {
  return h ? ws::Hints{h->ai_flags, h->ai_family, h->ai_socktype, h->ai_protocol} : ws::Hints{};
}

template <class C>
std::basic_string<C> text_as(const std::string& utf8);
template <>
std::string text_as<char>(const std::string& utf8) {
  return utf8;
}
template <>
std::u16string text_as<WCHAR>(const std::string& utf8) {
  return winplat::from_utf8(utf8);
}

constexpr size_t kAddressRoom = sizeof(SOCKADDR_IN6);

template <class Info, class C>
Info* make_node(const ws::Endpoint& e, const ws::Resolved& r, const std::basic_string<C>* canonical) {
  size_t name_bytes = canonical ? (canonical->size() + 1) * sizeof(C) : 0;
  auto* block = static_cast<unsigned char*>(::operator new(sizeof(Info) + kAddressRoom + name_bytes));
  std::memset(block, 0, sizeof(Info) + kAddressRoom + name_bytes);
  auto* info = reinterpret_cast<Info*>(block);
  info->ai_family = ws::windows_family(e.family);
  info->ai_socktype = r.socktype;
  info->ai_protocol = r.protocol;
  info->ai_addr = reinterpret_cast<sockaddr*>(block + sizeof(Info));
  int len = kAddressRoom;
  ws::write_sockaddr(e, info->ai_addr, &len);
  info->ai_addrlen = static_cast<size_t>(len);
  if (canonical) {
    auto* name = reinterpret_cast<C*>(block + sizeof(Info) + kAddressRoom);
    std::memcpy(name, canonical->c_str(), name_bytes);
    info->ai_canonname = name;
  }
  return info;
}

template <class Info>
void free_nodes(Info* info) {
  while (info) {
    Info* next = info->ai_next;
    ::operator delete(info);
    info = next;
  }
}

template <class Info, class C>
INT get_addr_info(const C* node, const C* service, const Info* hints, Info** result) {
  if (!result) return ws::report(WSA_INVALID_PARAMETER);
  *result = nullptr;
  if (!hints_clean(hints)) return ws::report(WSANO_RECOVERY);
  auto utf8 = [](const C* s) -> std::optional<std::string> {
    if (!s) return std::nullopt;
    if constexpr (sizeof(C) == 1)
      return std::string(s);
    else
      return winplat::to_utf8(winplat::wview(s));
  };
  ws::Resolved r;
  if (int err = ws::resolve(utf8(node), utf8(service), hints_of(hints), r)) return ws::report(err);
  std::basic_string<C> canonical = text_as<C>(r.canonical);
  Info* head = nullptr;
  Info** tail = &head;
  for (const auto& e : r.addresses) {
    *tail = make_node<Info, C>(e, r, head || r.canonical.empty() ? nullptr : &canonical);
    tail = &(*tail)->ai_next;
  }
  *result = head;
  return 0;
}

template <class C>
int copy_text(const std::string& utf8, C* out, DWORD size) {
  std::basic_string<C> text = text_as<C>(utf8);
  if (size <= text.size()) return WSAEFAULT;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(C));
  return 0;
}

template <class C>
INT get_name_info(const SOCKADDR* sa, int salen, C* node, DWORD node_size, C* service, DWORD service_size, INT flags) {
  int error = 0;
  auto e = ws::read_sockaddr(sa, salen, std::nullopt, error);
  if (!e) return ws::report(error);
  if ((!node || !node_size) && (!service || !service_size)) return ws::report(WSAHOST_NOT_FOUND);
  if (node && node_size) {
    std::string host;
    if (int err = ws::host_of(*e, flags, host)) return ws::report(err);
    if (int err = copy_text(host, node, node_size)) return ws::report(err);
  }
  if (service && service_size) {
    if (int err = copy_text(std::to_string(e->port), service, service_size)) return ws::report(err);
  }
  return 0;
}

}  // namespace

WINBASEAPI INT WINAPI getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult) {
  return winplat::edge::status("getaddrinfo", [&]() -> INT {
    return get_addr_info(pNodeName, pServiceName, pHints, ppResult);
  });
}

WINBASEAPI INT WINAPI GetAddrInfoW(PCWSTR pNodeName, PCWSTR pServiceName, const ADDRINFOW* pHints,
                                   PADDRINFOW* ppResult) {
  return winplat::edge::status("GetAddrInfoW", [&]() -> INT {
    return get_addr_info(pNodeName, pServiceName, pHints, ppResult);
  });
}

WINBASEAPI void WINAPI freeaddrinfo(PADDRINFOA pAddrInfo) {
  winplat::edge::run("freeaddrinfo", [&] { free_nodes(pAddrInfo); });
}
WINBASEAPI void WINAPI FreeAddrInfoW(PADDRINFOW pAddrInfo) {
  winplat::edge::run("FreeAddrInfoW", [&] { free_nodes(pAddrInfo); });
}

WINBASEAPI INT WINAPI getnameinfo(const SOCKADDR* pSockaddr, int SockaddrLength, PCHAR pNodeBuffer,
                                  DWORD NodeBufferSize, PCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags) {
  return winplat::edge::status("getnameinfo", [&]() -> INT {
  if (!ws::started()) return ws::report(WSANOTINITIALISED);
  return get_name_info(pSockaddr, SockaddrLength, pNodeBuffer, NodeBufferSize, pServiceBuffer, ServiceBufferSize,
                       Flags);
  });
}

WINBASEAPI INT WINAPI GetNameInfoW(const SOCKADDR* pSockaddr, int SockaddrLength, PWCHAR pNodeBuffer,
                                   DWORD NodeBufferSize, PWCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags) {
  return winplat::edge::status("GetNameInfoW", [&]() -> INT {
  if (!ws::started()) return ws::report(WSANOTINITIALISED);
  return get_name_info(pSockaddr, SockaddrLength, pNodeBuffer, NodeBufferSize, pServiceBuffer, ServiceBufferSize,
                       Flags);
  });
}
