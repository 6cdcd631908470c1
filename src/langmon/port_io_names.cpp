/*
 * Tells port types apart by how the port name begins and picks message ids from that: Bluetooth
 * ports have their own, the others depend on kModelA.
 */
#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"

namespace {

bool BeginsWith(LPCWSTR name, const char16_t* prefix) {
  if (!name) return false;
  // A name shorter than the prefix fails at its terminator: "US" against "USB" differs at the
  // third character, so nothing past the end is read.
  for (; *prefix; ++prefix, ++name)
    if (*name != *prefix) return false;
  return true;
}

bool IsBluetooth(const LM_PORT_RECORD* port) { return IsBtPort(port) || IsBlePort(port); }

}  // namespace

BOOL IsUsbPort(const LM_PORT_RECORD* port) { return BeginsWith(port->PortName, u"USB") ? TRUE : FALSE; }
BOOL IsBtPort(const LM_PORT_RECORD* port) { return BeginsWith(port->PortName, u"BT") ? TRUE : FALSE; }
BOOL IsBlePort(const LM_PORT_RECORD* port) { return BeginsWith(port->PortName, u"BLE") ? TRUE : FALSE; }

DWORD StatusReadErrorId(const LM_PORT_RECORD* port) {
  if (IsBluetooth(port)) return msg::kStatusReadFailedBt;
  return kModelA ? msg::kStatusReadFailed : msg::kStatusReadFailedB;
}

DWORD NotConnectedErrorId(const LM_PORT_RECORD* port) {
  if (IsBluetooth(port)) return msg::kNotConnectedBt;
  return kModelA ? msg::kNotConnected : msg::kNotConnectedB;
}
