/*
 * Carries out the calls on one open port and reports failures through the last error. StartDoc
 * replaces the data connection, Write opens one if there is none, Read needs one already open, and
 * EndDoc closes it. `lock_` guards both connections and the time-outs, so a slow write or control
 * request holds up other calls on the same port object.
 */
#include "tcpip/tcpip_port.h"

#include <winplat/control.h>

#include <algorithm>

#include "common/monitor_edge.h"
#include "common/port_timeouts.h"

namespace sim::ports {
namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

TcpAddress AddressOf(const TcpPortEntry& e) {
  return {std::string(e.address.begin(), e.address.end()), static_cast<uint16_t>(e.port)};
}

}  // namespace

TcpipPort::TcpipPort(std::shared_ptr<const PortStore> store, const TcpPortEntry& entry)
    : store_(std::move(store)), name_(entry.name), data_(AddressOf(entry)), control_(AddressOf(entry)) {}

BOOL TcpipPort::StartDoc() {
  std::lock_guard g(lock_);
  data_.Close();  // a document has a connection of its own
  DWORD e = data_.Open();
  return e ? Fail(e) : TRUE;
}

BOOL TcpipPort::EndDoc() {
  std::lock_guard g(lock_);
  data_.Close();
  return TRUE;
}

BOOL TcpipPort::Write(const BYTE* data, DWORD size, LPDWORD written) {
  if (!written || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  *written = 0;
  // The fault can only lower the size; `written` then shows the shorter count with TRUE, and a cap
  // of 0 sends nothing.
  if (auto cap = winplat::TakeShortWrite(SwitchName(kTcpipModule, "WritePort"))) size = std::min(size, *cap);
  if (size == 0) return TRUE;
  std::lock_guard g(lock_);
  // Returns at once when StartDoc's connection is still open.
  if (DWORD e = data_.Open()) return Fail(e);
  DWORD e = data_.Send(data, size, WriteBudgetMs(timeouts_, size), written);
  return e ? Fail(e) : TRUE;
}

BOOL TcpipPort::Read(BYTE* data, DWORD size, LPDWORD read) {
  if (!read || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  *read = 0;
  std::lock_guard g(lock_);
  if (!data_.open()) return Fail(ERROR_DEVICE_NOT_CONNECTED);  // answers come on a document's connection
  // Must come before Receive: a zero-byte recv can return 0, which Receive would take for the
  // printer closing.
  if (size == 0) return TRUE;
  DWORD e = data_.Receive(data, size, ReadBudgetMs(timeouts_, size), read);
  return e ? Fail(e) : TRUE;
}

BOOL TcpipPort::SetTimeouts(const COMMTIMEOUTS* timeouts) {
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard g(lock_);
  timeouts_ = *timeouts;
  return TRUE;
}

BOOL TcpipPort::ControlCode(DWORD control, LPCWSTR valueName, const void* in, DWORD inSize, void* out,
                            DWORD outSize, LPDWORD returned) {
  // Looked up on each call, so a size set after the port was opened takes effect. If the port has
  // been deleted, the default of 24 applies.
  auto entry = store_->Find(name_);
  size_t statusBytes = entry ? entry->statusSize : kDefaultStatusSize;
  std::lock_guard g(lock_);
  return AnswerControlCode(control_, control, valueName, in, inSize, out, outSize, returned, statusBytes);
}

}  // namespace sim::ports
