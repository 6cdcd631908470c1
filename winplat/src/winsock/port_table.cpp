#include "winsock/port_table.h"

#include <winsock2.h>

#include <atomic>
#include <sstream>

#include "files/process_liveness.h"
#include "files/run_table.h"

namespace winplat::ws::ports {
namespace {

constexpr const char* kTableName = "net_ports";

const char* proto_text(Proto p) { return p == Proto::tcp ? "tcp" : "udp"; }

bool alive(int pid, uint64_t start) { return files::process_alive(files::ProcessStamp{pid, start}); }

std::string format(const Entry& e) {
  std::ostringstream line;
  line << "port " << proto_text(e.proto) << ' ' << address_text(e.sim) << ' ' << e.sim.port << ' ' << e.host_port << ' '
       << e.pid << ' ' << e.start << ' '
       << (e.exclusive ? "x"
           : e.reuse   ? "r"
                       : "-");
  return line.str();
}

std::string format(const AddressEntry& a) {
  std::ostringstream line;
  line << "addr " << address_text(a.address) << ' ' << a.pid << ' ' << a.start;
  return line.str();
}

bool parse_port(std::istringstream& in, Entry& e) {
  std::string proto, address, flags;
  unsigned sim_port = 0, host_port = 0;
  if (!(in >> proto >> address >> sim_port >> host_port >> e.pid >> e.start >> flags)) return false;
  auto ep = parse_address(address);
  if (!ep || (proto != "tcp" && proto != "udp") || sim_port > 0xffff || host_port > 0xffff) return false;
  e.proto = proto == "tcp" ? Proto::tcp : Proto::udp;
  e.sim = *ep;
  e.sim.port = static_cast<uint16_t>(sim_port);
  e.host_port = static_cast<uint16_t>(host_port);
  e.reuse = flags == "r";
  e.exclusive = flags == "x";
  return true;
}

bool parse_address_line(std::istringstream& in, AddressEntry& a) {
  std::string address;
  if (!(in >> address >> a.pid >> a.start)) return false;
  auto ep = parse_address(address);
  if (!ep) return false;
  a.address = *ep;
  return true;
}

// Parses the table, keeping only entries of live processes; unreadable lines are dropped.
Snapshot parse(const std::vector<std::string>& lines) {
  Snapshot s;
  for (const auto& line : lines) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (Entry e; kind == "port" && parse_port(in, e) && alive(e.pid, e.start)) s.ports.push_back(e);
    if (AddressEntry a; kind == "addr" && parse_address_line(in, a) && alive(a.pid, a.start)) s.addresses.push_back(a);
  }
  return s;
}

std::vector<std::string> lines_of(const Snapshot& s) {
  std::vector<std::string> lines;
  for (const auto& e : s.ports) lines.push_back(format(e));
  for (const auto& a : s.addresses) lines.push_back(format(a));
  return lines;
}

bool overlaps(const Endpoint& a, const Endpoint& b) { return same_address(a, b) || is_any(a) || is_any(b); }

// Windows: the same address and port needs SO_REUSEADDR on the new socket; a wildcard and a specific
// address share a port; SO_EXCLUSIVEADDRUSE on either side forbids any overlap.
bool conflicts(const Entry& existing, const Entry& wanted) {
  if (existing.proto != wanted.proto || existing.sim.family != wanted.sim.family ||
      existing.sim.port != wanted.sim.port || !overlaps(existing.sim, wanted.sim))
    return false;
  if (existing.exclusive || wanted.exclusive) return true;
  return same_address(existing.sim, wanted.sim) && !wanted.reuse;
}

bool port_used(const Snapshot& s, Proto proto, Family family, uint16_t port) {
  for (const auto& e : s.ports)
    if (e.proto == proto && e.sim.family == family && e.sim.port == port) return true;
  return false;
}

// A free dynamic port, starting the search at a rotating place so a port just released is not
// handed out again at once.
uint16_t pick_dynamic(const Snapshot& s, Proto proto, Family family) {
  static std::atomic<unsigned> next{static_cast<unsigned>(files::current_process_stamp().pid) * 7919u};
  constexpr unsigned kCount = 65536 - kFirstDynamicPort;
  unsigned first = next.fetch_add(1) % kCount;
  for (unsigned i = 0; i < kCount; ++i) {
    auto port = static_cast<uint16_t>(kFirstDynamicPort + (first + i) % kCount);
    if (!port_used(s, proto, family, port)) return port;
  }
  return 0;
}

std::filesystem::path table() { return files::run_table_path(kTableName); }

}  // namespace

int claim(Proto proto, Endpoint& sim, uint16_t host_port, bool reuse, bool exclusive, Claim& out) {
  auto me = files::current_process_stamp();
  int result = 0;
  out = Claim{table(), proto, sim.family, host_port};
  files::update_run_table(out.table, [&](std::vector<std::string>& lines) {
    Snapshot s = parse(lines);
    if (sim.port == 0 && (sim.port = pick_dynamic(s, proto, sim.family)) == 0) {
      result = WSAENOBUFS;
      return false;
    }
    Entry wanted{proto, sim, host_port, me.pid, me.start, reuse, exclusive};
    for (const auto& e : s.ports) {
      if (conflicts(e, wanted)) {
        result = WSAEADDRINUSE;
        return false;
      }
    }
    s.ports.push_back(wanted);
    lines = lines_of(s);
    return true;
  });
  return result;
}

void release(const Claim& c) {
  auto me = files::current_process_stamp();
  files::update_run_table(c.table, [&](std::vector<std::string>& lines) {
    Snapshot s = parse(lines);
    std::erase_if(s.ports, [&](const Entry& e) {
      return e.pid == me.pid && e.proto == c.proto && e.sim.family == c.family && e.host_port == c.host_port;
    });
    lines = lines_of(s);
    return true;
  });
}

Snapshot snapshot() {
  Snapshot s;
  files::update_run_table(table(), [&](std::vector<std::string>& lines) {
    s = parse(lines);
    return false;
  });
  return s;
}

bool add_address(const Endpoint& address) {
  auto me = files::current_process_stamp();
  return files::update_run_table(table(), [&](std::vector<std::string>& lines) {
    Snapshot s = parse(lines);
    for (const auto& a : s.addresses)
      if (same_address(a.address, address) && a.pid == me.pid) return false;
    s.addresses.push_back(AddressEntry{address, me.pid, me.start});
    lines = lines_of(s);
    return true;
  });
}

bool remove_address(const Endpoint& address) {
  auto me = files::current_process_stamp();
  return files::update_run_table(table(), [&](std::vector<std::string>& lines) {
    Snapshot s = parse(lines);
    std::erase_if(s.addresses,
                  [&](const AddressEntry& a) { return a.pid == me.pid && same_address(a.address, address); });
    lines = lines_of(s);
    return true;
  });
}

}  // namespace winplat::ws::ports
