// One request of the client API to the spooler service, and its encoding on the pipe: the operation
// code, then the operation's fields in the order listed at each member. Decoding takes exactly a whole
// request and nothing after it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "spool/spooler_wire.h"

namespace winplat::spool::wire {

struct Request {
  Op op = Op::kEnumPorts;
  uint32_t number = 0;          // kEnumPorts: level; kXcvOpen: kind (0 monitor, 1 port); kXcvData, kXcvClose: id
  std::u16string text;          // kAddPort, kLoadMonitor: monitor; kDeletePort: port; kXcvOpen: object; kXcvData: name
  uint32_t access = 0;          // kXcvOpen: desired access
  std::vector<uint8_t> input;   // kXcvData
  uint32_t output_size = 0;     // kXcvData
};

inline Writer encode_request(const Request& r) {
  Writer w;
  w.u32(uint32_t(r.op));
  switch (r.op) {
    case Op::kEnumPorts:
    case Op::kXcvClose: w.u32(r.number); break;
    case Op::kAddPort:
    case Op::kDeletePort:
    case Op::kLoadMonitor: w.text(r.text); break;
    case Op::kXcvOpen: w.u32(r.number).text(r.text).u32(r.access); break;
    case Op::kXcvData: w.u32(r.number).text(r.text).block(r.input).u32(r.output_size); break;
  }
  return w;
}

inline std::optional<Request> decode_request(std::span<const uint8_t> bytes) {
  Reader in(bytes);
  Request r;
  r.op = Op(in.u32());
  switch (r.op) {
    case Op::kEnumPorts:
    case Op::kXcvClose: r.number = in.u32(); break;
    case Op::kAddPort:
    case Op::kDeletePort:
    case Op::kLoadMonitor: r.text = in.text(); break;
    case Op::kXcvOpen:
      r.number = in.u32();
      r.text = in.text();
      r.access = in.u32();
      break;
    case Op::kXcvData:
      r.number = in.u32();
      r.text = in.text();
      r.input = in.block();
      r.output_size = in.u32();
      break;
    default: return std::nullopt;
  }
  if (!in.at_end()) return std::nullopt;
  return r;
}

}  // namespace winplat::spool::wire
