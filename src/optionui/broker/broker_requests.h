// The broker's answer to one request on its pipe or its TCP port.
#pragma once
#include <windows.h>

#include "optionui/runtime/ou_pipe.h"

namespace broker {

// The listeners' request callback (pipe and socket alike). Every request is answered: at least the
// 536-byte reply header with a status.
int WINAPI AnswerRequest(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength, LPBYTE reply,
                         DWORD replyRoom, LPDWORD replyLength, LPVOID value, HANDLE stopEvent);

}  // namespace broker
