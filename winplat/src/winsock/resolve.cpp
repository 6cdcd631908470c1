#include "winsock/resolve.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "base/utf16.h"
#include "winsock/local_names.h"
#include "winsock/socket_table.h"

namespace winplat::ws {
namespace {

bool wants(const Hints& h, Family f) {
  return h.family == AF_UNSPEC || (h.family == AF_INET ? f == Family::v4 : f == Family::v6);
}

void add_both(const Hints& h, Endpoint (*make)(Family, uint16_t), uint16_t port, Resolved& out) {
  for (Family f : {Family::v6, Family::v4})
    if (wants(h, f)) out.addresses.push_back(make(f, port));
}

int service_port(const std::optional<std::string>& service, uint16_t& port) {
  port = 0;
  if (!service || service->empty()) return 0;
  uint32_t v = 0;
  for (char c : *service) {
    if (c < '0' || c > '9') return WSATYPE_NOT_FOUND;  // no services database on this machine
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (v > 0xffff) return WSATYPE_NOT_FOUND;
  }
  port = static_cast<uint16_t>(v);
  return 0;
}

int check_hints(const Hints& h, bool has_node) {
  if ((h.flags & AI_CANONNAME) && !has_node) return WSAEINVAL;
  if (h.family != AF_UNSPEC && h.family != AF_INET && h.family != AF_INET6) return WSAEAFNOSUPPORT;
  if (h.socktype < 0 || h.socktype > SOCK_RAW) return WSAESOCKTNOSUPPORT;
  return 0;
}

int default_protocol(int socktype) {
  return socktype == SOCK_STREAM ? IPPROTO_TCP : socktype == SOCK_DGRAM ? IPPROTO_UDP : 0;
}

int resolve_node(const std::string& node, const Hints& h, uint16_t port, Resolved& out) {
  if (auto e = parse_address(node)) {
    if (!wants(h, e->family)) return WSAHOST_NOT_FOUND;
    e->port = port;
    out.addresses.push_back(*e);
    out.canonical = node;
    return 0;
  }
  if ((h.flags & AI_NUMERICHOST) || (!node.empty() && !is_local_name(from_utf8(node)))) return WSAHOST_NOT_FOUND;
  add_both(h, loopback, port, out);
  out.canonical = equal_nocase(from_utf8(node), u"localhost") ? node : host_name();
  return out.addresses.empty() ? WSAHOST_NOT_FOUND : 0;
}

}  // namespace

int resolve(const std::optional<std::string>& node, const std::optional<std::string>& service, const Hints& hints,
            Resolved& out) {
  if (!started()) return WSANOTINITIALISED;
  if (!node && !service) return WSAHOST_NOT_FOUND;
  if (int err = check_hints(hints, node.has_value())) return err;
  uint16_t port = 0;
  if (int err = service_port(service, port)) return err;
  out = Resolved{};
  out.socktype = hints.socktype;
  out.protocol = hints.protocol ? hints.protocol : default_protocol(hints.socktype);
  if (!node) {
    add_both(hints, (hints.flags & AI_PASSIVE) ? any_address : loopback, port, out);
    return 0;
  }
  if (int err = resolve_node(*node, hints, port, out)) return err;
  if (!(hints.flags & AI_CANONNAME)) out.canonical.clear();
  return 0;
}

int host_of(const Endpoint& e, int flags, std::string& out) {
  if (!(flags & NI_NUMERICHOST) && is_loopback(e)) {
    out = host_name();
    return 0;
  }
  if (flags & NI_NAMEREQD) return WSAHOST_NOT_FOUND;
  out = address_text(e);
  if (e.family == Family::v6 && e.scope_id) out += "%" + std::to_string(e.scope_id);
  return 0;
}

}  // namespace winplat::ws
