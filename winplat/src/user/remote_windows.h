// Reaching a window of another process of the machine: each process that has top-level windows listens
// on its window channel (a Unix socket in the abstract namespace, named for its pid, open to the same
// host user only) and runs what arrives as its own PostMessageW, SendMessageTimeoutW or SetWindowPos.
// Only integer parameters cross: a message whose wParam or lParam is a pointer is refused.
#pragma once
#include <windows.h>

#include "user/window_registry.h"

namespace winplat::user {

// Starts this process's channel (once).
void open_window_channel();

// A message that carries a pointer in wParam or lParam.
bool carries_pointer(UINT msg);

BOOL remote_post(const PublishedWindow& w, UINT msg, WPARAM wparam, LPARAM lparam);
// As SendMessageTimeoutW (timeout INFINITE for SendMessageW); while it waits the caller's thread serves
// messages sent to it, unless SMTO_BLOCK.
LRESULT remote_send(const PublishedWindow& w, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, DWORD timeout,
                    PDWORD_PTR result);
BOOL remote_place(const PublishedWindow& w, HWND after, int x, int y, int cx, int cy, UINT flags);

}  // namespace winplat::user
