#include "spool/service_calls.h"

#include "spool/spooler_pipe.h"

namespace winplat::spool::service {
namespace {

using wire::Op;
using wire::Reader;
using wire::Writer;

Writer request(Op op) {
  Writer w;
  w.u32(uint32_t(op));
  return w;
}

// The service's answer code; a garbled answer counts as a failed call.
DWORD answer(const std::optional<wire::Reply>& reply) { return reply ? reply->error : RPC_S_SERVER_UNAVAILABLE; }

constexpr DWORD kCallFailed = 1726;  // RPC_S_CALL_FAILED

}  // namespace

std::optional<std::vector<PortEntry>> ports(DWORD& error) {
  auto reply = wire::call_service(request(Op::kEnumPorts).u32(2));
  if (!reply) return std::nullopt;
  error = reply->error;
  std::vector<PortEntry> out;
  if (error) return out;
  Reader r(reply->fields);
  uint32_t n = r.u32();
  for (uint32_t i = 0; i < n && r.ok(); ++i) {
    PortEntry e;
    e.name = r.text();
    e.monitor = r.text();
    e.description = r.text();
    e.type = r.u32();
    if (r.ok()) out.push_back(std::move(e));
  }
  if (!r.at_end()) error = kCallFailed;
  return out;
}

DWORD add_port(std::u16string_view monitor) { return answer(wire::call_service(request(Op::kAddPort).text(monitor))); }

DWORD delete_port(std::u16string_view port) {
  return answer(wire::call_service(request(Op::kDeletePort).text(port)));
}

DWORD load_monitor(std::u16string_view monitor) {
  return answer(wire::call_service(request(Op::kLoadMonitor).text(monitor)));
}

DWORD xcv_open(bool port, std::u16string_view object, ACCESS_MASK desired, XcvOpened& out) {
  auto reply = wire::call_service(request(Op::kXcvOpen).u32(port ? 1 : 0).text(object).u32(desired));
  DWORD error = answer(reply);
  if (error) return error;
  Reader r(reply->fields);
  out.id = r.u32();
  out.granted = r.u32();
  return r.at_end() ? ERROR_SUCCESS : kCallFailed;
}

DWORD xcv_data(DWORD id, std::u16string_view name, const BYTE* input, DWORD input_size, DWORD output_size,
               XcvAnswer& out) {
  Writer w = request(Op::kXcvData).u32(id).text(name);
  w.block(std::span<const uint8_t>(input, input ? input_size : 0)).u32(output_size);
  auto reply = wire::call_service(w);
  DWORD error = answer(reply);
  if (error) return error;
  Reader r(reply->fields);
  out.status = r.u32();
  out.needed = r.u32();
  out.output = r.block();
  return r.at_end() && out.output.size() <= output_size ? ERROR_SUCCESS : kCallFailed;
}

DWORD xcv_close(DWORD id) { return answer(wire::call_service(request(Op::kXcvClose).u32(id))); }

}  // namespace winplat::spool::service
