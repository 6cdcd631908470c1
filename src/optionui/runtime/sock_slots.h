// Slot handling shared by the socket listener's files.
#pragma once
#include "optionui/runtime/ou_sock.h"

namespace ou::sock {

// Ends the slot's connection (or stops its listening socket) and its thread handle; the buffers stay
// for the next connection in the slot.
void CloseSlot(OU_SOCK_SLOT& slot);

}  // namespace ou::sock

// Answers the slot's request through the listener's callback; exit code 1 when a reply is ready.
DWORD WINAPI CouSockRequestThread(LPVOID slot);
