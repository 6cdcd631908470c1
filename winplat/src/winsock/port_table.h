// The machine's network: which simulated endpoints are bound and which host loopback ports carry them,
// and which simulated device addresses (a network printer, say) live processes answer at. Shared by the
// machine's processes through <root>/run/net_ports, one line per entry:
//
//   port tcp 0.0.0.0 29107 41833 <pid> <start> <flags>    simulated endpoint -> host port
//   addr 192.168.10.20 <pid> <start>                       an address a process answers at
//
// flags: "-", "r" (SO_REUSEADDR), "x" (SO_EXCLUSIVEADDRUSE). Entries of ended processes are dropped.
// Each machine has its own table, so two machines bind the same simulated port without clashing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "winsock/endpoint.h"

namespace winplat::ws::ports {

enum class Proto { tcp, udp };

struct Entry {
  Proto proto = Proto::tcp;
  Endpoint sim;  // address as bound (wildcard or specific) and the simulated port
  uint16_t host_port = 0;
  int pid = 0;
  uint64_t start = 0;
  bool reuse = false, exclusive = false;
};

struct AddressEntry {
  Endpoint address;
  int pid = 0;
  uint64_t start = 0;
};

struct Snapshot {
  std::vector<Entry> ports;
  std::vector<AddressEntry> addresses;
};

// What release needs to find the entry again, in the table it was written to.
struct Claim {
  std::filesystem::path table;
  Proto proto = Proto::tcp;
  Family family = Family::v4;
  uint16_t host_port = 0;
};

// The first dynamic port Windows hands out for a bind to port 0.
inline constexpr uint16_t kFirstDynamicPort = 49152;

// Records `sim` -> `host_port` for this process under the Windows bind rules; a port of 0 becomes a
// free dynamic port (written back into sim). 0, or WSAEADDRINUSE / WSAENOBUFS (no dynamic port left).
int claim(Proto proto, Endpoint& sim, uint16_t host_port, bool reuse, bool exclusive, Claim& out);
void release(const Claim& claim);

// The live entries of the machine in use.
Snapshot snapshot();

// Device addresses this process answers at; false when the table cannot be written.
bool add_address(const Endpoint& address);
bool remove_address(const Endpoint& address);

}  // namespace winplat::ws::ports
