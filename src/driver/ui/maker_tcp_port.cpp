/*
 * Lists the local ports with two EnumPortsW calls, the first only to learn the buffer size, then
 * searches the list for an entry matching both names.
 */
#include "driver/ui/maker_tcp_port.h"

#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/string_helpers.h"

BOOL IsMakerTcpPort(LPCWSTR portName) {
  if (!portName) return FALSE;
  DWORD needed = 0, returned = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &returned);
  if (needed == 0) return FALSE;
  GlobalBlock<BYTE> list = AllocGlobalBlock<BYTE>(needed);
  if (!list) return FALSE;
  // If the list outgrows the buffer between the two calls, this one fails and the answer is FALSE.
  if (!EnumPortsW(nullptr, 2, list.get(), needed, &needed, &returned)) return FALSE;
  const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(list.get());
  for (DWORD i = 0; i < returned; ++i) {
    const PORT_INFO_2W& p = ports[i];
    if (p.pPortName && p.pMonitorName && EqualNoCase(p.pPortName, portName) &&
        EqualNoCase(p.pMonitorName, kMakerTcpMonitorName))
      return TRUE;
  }
  return FALSE;
}
