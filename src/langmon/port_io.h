// The port's I/O with the printer and its status protocol.
#pragma once
#include <windows.h>

// The "SetKxStatusSize" request to a network port's monitor (model A).
BOOL SendStatusSize(LPCWSTR portName);
