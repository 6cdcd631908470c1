// SendMessageTimeoutW for windows; the ui_agent's broadcast hands every other window to it.
#pragma once
#include <windows.h>

namespace winplat::user {

LRESULT send_message_timeout(HWND h, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
                             PDWORD_PTR result);

}  // namespace winplat::user
