// The TCP/IP monitor's Xcv requests: "AddPortPlus" makes a port "TCP_<address>" (with "_2", "_3", ...
// when that name is taken) and answers its name in 64 bytes; "SetKxStatusSize" records how many status
// bytes the language monitor wants for a port. Each returns the request's status (ERROR_SUCCESS = 0).
#pragma once
#include <windows.h>

#include "tcpip/tcpip_port_store.h"

namespace sim::ports {

DWORD AddPortPlus(PortStore& store, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, PDWORD needed);
DWORD SetKxStatusSize(PortStore& store, const BYTE* in, DWORD inSize);
// Four decimal fields of 0..255.
bool IsDottedIPv4(std::u16string_view text);

}  // namespace sim::ports
