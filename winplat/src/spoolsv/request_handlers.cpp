/*
 * Decodes one client request, runs the matching handler and returns the encoded reply. Every reply
 * starts with a 32-bit error code, and result fields follow only when that code is ERROR_SUCCESS.
 * Handlers reach monitors through the set in the context, and Xcv handles live in its table
 * between requests, so open, data and close can arrive as separate messages.
 */
#include "spoolsv/request_handlers.h"

#include <winspool.h>

#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/port_list.h"
#include "spool/spooler_request.h"

namespace winplat::spoolsv {
namespace {

using spool::wire::Op;
using spool::wire::Request;
using spool::wire::Writer;

Writer error_reply(DWORD error) {
  Writer w;
  w.u32(error);
  return w;
}

Writer ok_reply() { return error_reply(ERROR_SUCCESS); }

// Local ports and the ports of monitors that are not loaded as the spooler keeps them, then what each
// loaded port monitor lists now.
std::vector<spool::PortEntry> all_ports(MonitorSet& monitors) {
  // One snapshot of the loaded monitors serves both passes, so a monitor loaded meanwhile cannot
  // have its ports listed twice.
  auto loaded = monitors.all();
  std::vector<spool::PortEntry> out;
  for (auto& p : spool::list_ports()) {
    bool live = false;
    // A stored port is dropped when its monitor is loaded, because that monitor's own list is
    // added below.
    for (auto* m : loaded) live = live || equal_nocase(m->name(), p.monitor);
    if (!live) out.push_back(std::move(p));
  }
  for (auto* m : loaded)
    for (auto& p : m->ports()) out.push_back(std::move(p));
  return out;
}

Writer enum_ports(RequestContext& ctx, const Request&) {
  auto ports = all_ports(ctx.monitors);
  Writer w = ok_reply();
  w.u32(uint32_t(ports.size()));
  for (const auto& p : ports) w.text(p.name).text(p.monitor).text(p.description).u32(p.type);
  return w;
}

// Call this straight after the monitor call, with the last error cleared beforehand; a failure
// that set no error then becomes ERROR_GEN_FAILURE instead of passing for success.
DWORD monitor_call_error(BOOL ok) {
  if (ok) return ERROR_SUCCESS;
  DWORD e = GetLastError();
  return e ? e : ERROR_GEN_FAILURE;
}

Writer add_port(RequestContext& ctx, const Request& in) {
  // A copy, since AddPort takes a writable string and the request is const.
  std::u16string monitor = in.text;
  if (!spool::caller_is_admin()) return error_reply(ERROR_ACCESS_DENIED);
  DWORD error = 0;
  MonitorLibrary* m = ctx.monitors.find(monitor, error);
  // The load error is replaced here, whereas load_monitor passes it on to the client.
  if (!m) return error_reply(ERROR_INVALID_PARAMETER);
  if (!m->calls().pfnAddPort) return error_reply(ERROR_NOT_SUPPORTED);
  SetLastError(ERROR_SUCCESS);
  return error_reply(monitor_call_error(m->calls().pfnAddPort(m->handle(), nullptr, nullptr, monitor.data())));
}

Writer delete_port(RequestContext& ctx, const Request& in) {
  std::u16string port = in.text;
  if (port.empty()) return error_reply(ERROR_INVALID_PARAMETER);
  if (!spool::caller_is_admin()) return error_reply(ERROR_ACCESS_DENIED);
  // Asks each loaded port monitor for its current ports, so a port whose monitor is not loaded
  // gets ERROR_UNKNOWN_PORT.
  MonitorLibrary* m = ctx.monitors.owner_of(port);
  if (!m) return error_reply(ERROR_UNKNOWN_PORT);
  if (!m->calls().pfnDeletePort) return error_reply(ERROR_NOT_SUPPORTED);
  SetLastError(ERROR_SUCCESS);
  return error_reply(monitor_call_error(m->calls().pfnDeletePort(m->handle(), nullptr, nullptr, port.data())));
}

Writer load_monitor(RequestContext& ctx, const Request& in) {
  const std::u16string& name = in.text;
  if (name.empty()) return error_reply(ERROR_INVALID_PARAMETER);
  DWORD error = 0;
  return error_reply(ctx.monitors.find(name, error) ? ERROR_SUCCESS : error);
}

// Kind 0 names a monitor, which is loaded if needed; kind 1 names a port, which is looked up among
// monitors already loaded. Both data and open calls must exist before a handle is handed out.
Writer xcv_open(RequestContext& ctx, const Request& in) {
  DWORD kind = in.number;
  const std::u16string& object = in.text;
  ACCESS_MASK desired = in.access;
  if (kind > 1 || object.empty()) return error_reply(ERROR_INVALID_PARAMETER);
  DWORD error = 0;
  MonitorLibrary* m = kind == 0 ? ctx.monitors.find(object, error) : ctx.monitors.owner_of(object);
  if (!m) return error_reply(ERROR_INVALID_PRINTER_NAME);
  if (!m->calls().pfnXcvOpenPort || !m->calls().pfnXcvDataPort) return error_reply(ERROR_NOT_SUPPORTED);
  // No defaults asks for what the caller may have, as a setup program's Xcv handle needs.
  auto granted = spool::grant_access(desired ? desired : MAXIMUM_ALLOWED, true);
  if (!granted) return error_reply(ERROR_ACCESS_DENIED);
  HANDLE xcv = nullptr;
  SetLastError(ERROR_SUCCESS);
  // A monitor's own handle names no port.
  if (!m->calls().pfnXcvOpenPort(m->handle(), kind == 0 ? nullptr : object.c_str(), *granted, &xcv))
    return error_reply(monitor_call_error(FALSE));
  Writer w = ok_reply();
  // The client gets a table id, not the monitor's handle, and the entry records its process id,
  // which later calls must match.
  w.u32(ctx.xcv.add({m, xcv, ctx.client_pid})).u32(*granted);
  return w;
}

Writer xcv_data(RequestContext& ctx, const Request& in) {
  DWORD id = in.number;
  const std::u16string& name = in.text;
  std::vector<uint8_t> input = in.input;
  DWORD out_size = in.output_size;
  // Checked before the output buffer is allocated, as the size comes from the client.
  if (out_size > spool::wire::kMaxXcvData) return error_reply(ERROR_INVALID_PARAMETER);
  auto e = ctx.xcv.find(id, ctx.client_pid);
  if (!e) return error_reply(ERROR_INVALID_HANDLE);
  std::vector<uint8_t> output(out_size);
  DWORD needed = 0;
  DWORD status = e->monitor->calls().pfnXcvDataPort(e->xcv, name.c_str(), input.empty() ? nullptr : input.data(),
                                                     DWORD(input.size()), output.empty() ? nullptr : output.data(),
                                                     out_size, &needed);
  Writer w = ok_reply();
  // The leading code says the call reached the monitor; status is the monitor's own result. With a
  // 512-byte buffer and needed at 600, the reply carries 600 and 512 bytes, so the client can
  // retry with more room; with needed at 20 it carries just 20 bytes.
  w.u32(status).u32(needed).block(std::span(output.data(), std::min<size_t>(needed, output.size())));
  return w;
}

Writer xcv_close(RequestContext& ctx, const Request& in) {
  DWORD id = in.number;
  // The entry is taken by id and client process, so an id that does not match this client gets
  // ERROR_INVALID_HANDLE and no monitor is called.
  auto e = ctx.xcv.take(id, ctx.client_pid);
  if (!e) return error_reply(ERROR_INVALID_HANDLE);
  // XcvClosePort is optional, since xcv_open does not require it; without it the close still
  // succeeds.
  if (e->monitor->calls().pfnXcvClosePort) e->monitor->calls().pfnXcvClosePort(e->xcv);
  return ok_reply();
}

}  // namespace

std::vector<uint8_t> handle_request(RequestContext& ctx, std::span<const uint8_t> request) {
  auto decoded = spool::wire::decode_request(request);
  if (!decoded) return error_reply(ERROR_INVALID_PARAMETER).bytes();
  const Request& in = *decoded;
  switch (in.op) {
    case Op::kEnumPorts: return enum_ports(ctx, in).bytes();
    case Op::kAddPort: return add_port(ctx, in).bytes();
    case Op::kDeletePort: return delete_port(ctx, in).bytes();
    case Op::kXcvOpen: return xcv_open(ctx, in).bytes();
    case Op::kXcvData: return xcv_data(ctx, in).bytes();
    case Op::kXcvClose: return xcv_close(ctx, in).bytes();
    case Op::kLoadMonitor: return load_monitor(ctx, in).bytes();
  }
  // Reached when a decoded operation has no case above.
  return error_reply(ERROR_INVALID_FUNCTION).bytes();
}

}  // namespace winplat::spoolsv
