// Whether a port belongs to the maker's own TCP/IP port monitor.
#pragma once
#include <windows.h>

inline constexpr char16_t kMakerTcpMonitorName[] = u"ORBELL TCP/IP Port";

// TRUE when the local ports list `portName` with the monitor "ORBELL TCP/IP Port" (both names compared
// without regard to case); FALSE for any other port, no ports, or no memory for the list.
BOOL IsMakerTcpPort(LPCWSTR portName);
