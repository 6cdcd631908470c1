// Whole transfers on a connected socket, blocking or not: a send or receive that would block is tried
// again after a pause.
#pragma once
#include "optionui/runtime/ou_sock.h"

namespace ou::sock {

// False when the connection fails before all `length` bytes are out.
bool SendAll(SOCKET s, const BYTE* data, DWORD length);
// `length` bytes into `into`, or read away when `into` is NULL. False when the peer closes the
// connection before all bytes are there.
bool ReceiveAll(SOCKET s, LPBYTE into, DWORD length);

}  // namespace ou::sock
