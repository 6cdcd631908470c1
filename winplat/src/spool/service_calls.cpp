#include "spool/service_calls.h"

#include "spool/spooler_pipe.h"
#include "spool/spooler_request.h"

namespace winplat::spool::service {
namespace {

using wire::Op;
using wire::Reader;
using wire::Request;

Request request(Op op, uint32_t number = 0, std::u16string_view text = {}) {
  Request r;
  r.op = op;
  r.number = number;
  r.text = text;
  return r;
}

std::optional<wire::Reply> call(const Request& r) { return wire::call_service(wire::encode_request(r)); }

// The service's answer code; a garbled answer counts as a failed call.
DWORD answer(const std::optional<wire::Reply>& reply) { return reply ? reply->error : RPC_S_SERVER_UNAVAILABLE; }

constexpr DWORD kCallFailed = 1726;  // RPC_S_CALL_FAILED

}  // namespace

std::optional<std::vector<PortEntry>> ports(DWORD& error) {
  auto reply = call(request(Op::kEnumPorts, 2));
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

DWORD add_port(std::u16string_view monitor) { return answer(call(request(Op::kAddPort, 0, monitor))); }

DWORD delete_port(std::u16string_view port) {
  return answer(call(request(Op::kDeletePort, 0, port)));
}

DWORD load_monitor(std::u16string_view monitor) {
  return answer(call(request(Op::kLoadMonitor, 0, monitor)));
}

DWORD xcv_open(bool port, std::u16string_view object, ACCESS_MASK desired, XcvOpened& out) {
  Request open = request(Op::kXcvOpen, port ? 1 : 0, object);
  open.access = desired;
  auto reply = call(open);
  DWORD error = answer(reply);
  if (error) return error;
  Reader r(reply->fields);
  out.id = r.u32();
  out.granted = r.u32();
  return r.at_end() ? ERROR_SUCCESS : kCallFailed;
}

DWORD xcv_data(DWORD id, std::u16string_view name, const BYTE* input, DWORD input_size, DWORD output_size,
               XcvAnswer& out) {
  Request data = request(Op::kXcvData, id, name);
  if (input) data.input.assign(input, input + input_size);
  data.output_size = output_size;
  auto reply = call(data);
  DWORD error = answer(reply);
  if (error) return error;
  Reader r(reply->fields);
  out.status = r.u32();
  out.needed = r.u32();
  out.output = r.block();
  return r.at_end() && out.output.size() <= output_size ? ERROR_SUCCESS : kCallFailed;
}

DWORD xcv_close(DWORD id) { return answer(call(request(Op::kXcvClose, id))); }

}  // namespace winplat::spool::service
