// Pieces of the pipe listener shared by its files.
#pragma once
#include "optionui/runtime/ou_pipe.h"

namespace ou::pipe {

// A connected instance taken over by its worker thread.
struct Connection {
  POU_PIPE_LISTENER_INFO listener;
  OU_PIPE_INSTANCE instance;
};

// Who may open the listener's pipe: every local caller, or only SYSTEM and the listener's own account.
enum class PipeAccess { kEveryone, kOwnAccount };

// CouPipeListenerInit with the pipe's access.
POU_PIPE_LISTENER_INFO NewListener(LPCWSTR pipeName, DWORD bufferSize, DWORD instanceCount, DWORD workerCount,
                                   DWORD defaultTimeout, HANDLE stopEvent, OU_REQUEST_CALLBACK callback,
                                   LPVOID callbackValue, PipeAccess access);

bool BuildSecurity(POU_PIPE_LISTENER_INFO listener, PipeAccess access);
void FreeSecurity(POU_PIPE_LISTENER_INFO listener);

void ClearInstance(OU_PIPE_INSTANCE& instance);
bool InstanceLive(const OU_PIPE_INSTANCE& instance);
// Creates the pipe instance and starts its overlapped connect; false with the last error set. `first`:
// the pipe must not exist yet (another server holding the name fails it).
bool CreateInstance(POU_PIPE_LISTENER_INFO listener, OU_PIPE_INSTANCE& instance, bool first = false);
// Flush, disconnect, close, then the event; every step is tried, false when one failed (OU_ERR_IO).
// Without `flush` the connection ends without waiting for the client to read what is left.
bool CloseInstance(OU_PIPE_INSTANCE& instance, bool flush = true);

DWORD WINAPI WorkerThread(LPVOID connection);

void* Allocate(SIZE_T bytes);
void Release(void* p);

}  // namespace ou::pipe
