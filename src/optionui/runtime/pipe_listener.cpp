// Building and releasing a pipe listener.
#include <algorithm>
#include <string_view>

#include "optionui/runtime/pipe_internal.h"

namespace {

using namespace ou::pipe;

bool AllocateArrays(POU_PIPE_LISTENER_INFO l) {
  l->bufferHeap = CouRefCountHeapInit();
  l->instances = static_cast<POU_PIPE_INSTANCE>(Allocate(sizeof(OU_PIPE_INSTANCE) * std::max(1u, l->instanceCount)));
  l->workers = static_cast<HANDLE*>(Allocate(sizeof(HANDLE) * std::max(1u, l->workerCount)));
  l->waitList = static_cast<HANDLE*>(Allocate(sizeof(HANDLE) * (1 + l->workerCount)));
  l->workerPeers = static_cast<DWORD*>(Allocate(sizeof(DWORD) * std::max(1u, l->workerCount)));
  if (!l->bufferHeap || !l->instances || !l->workers || !l->waitList || !l->workerPeers) return false;
  for (DWORD i = 0; i < l->instanceCount; ++i) ClearInstance(l->instances[i]);
  return true;
}

// Every step is tried; false when one failed (OU_ERR_IO set by it).
bool ReleaseParts(POU_PIPE_LISTENER_INFO l) {
  bool ok = true;
  FreeSecurity(l);
  if (l->instances) {
    for (DWORD i = 0; i < l->instanceCount; ++i)
      if (!CloseInstance(l->instances[i])) ok = false;
    Release(l->instances);
  }
  if (l->workers) {
    for (DWORD i = 0; i < l->workerCount; ++i) {
      if (l->workers[i] && !CloseHandle(l->workers[i])) {
        CouSetLastError(OU_ERR_IO);
        ok = false;
      }
    }
    Release(l->workers);
  }
  if (l->bufferHeap) CouRefCountHeapDestroy(l->bufferHeap);
  Release(l->waitList);
  Release(l->workerPeers);
  Release(l);
  return ok;
}

bool WorkersEnded(POU_PIPE_LISTENER_INFO l, DWORD milliseconds) {
  HANDLE running[OU_PIPE_MAX_WORKERS];
  DWORD n = 0;
  for (DWORD i = 0; i < l->workerCount; ++i)
    if (l->workers[i]) running[n++] = l->workers[i];
  if (n == 0) return true;
  SetEvent(l->stopEvent);
  return WaitForMultipleObjects(n, running, TRUE, milliseconds) < WAIT_OBJECT_0 + n;
}

}  // namespace

namespace ou::pipe {

POU_PIPE_LISTENER_INFO NewListener(LPCWSTR pipeName, DWORD bufferSize, DWORD instanceCount, DWORD workerCount,
                                   DWORD defaultTimeout, HANDLE stopEvent, OU_REQUEST_CALLBACK callback,
                                   LPVOID callbackValue, PipeAccess access) {
  if (!pipeName) {
    CouSetLastError(OU_ERR_PARAM1);
    return nullptr;
  }
  if (!callback) {
    CouSetLastError(OU_ERR_PARAM2);
    return nullptr;
  }
  auto l = static_cast<POU_PIPE_LISTENER_INFO>(Allocate(sizeof(OU_PIPE_LISTENER_INFO)));
  if (!l) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
  std::u16string_view name(pipeName);
  name.substr(0, OU_PIPE_PATH_CHARS - 1).copy(reinterpret_cast<char16_t*>(l->pipeName), OU_PIPE_PATH_CHARS - 1);
  l->bufferSize = bufferSize;
  l->defaultTimeout = defaultTimeout;
  l->workerCount = std::min(workerCount, OU_PIPE_MAX_WORKERS);
  // More waiting instances than workers could take would overflow the one wait list.
  l->instanceCount = std::min({instanceCount, OU_PIPE_MAX_INSTANCES, l->workerCount});
  l->stopEvent = stopEvent;
  l->callback = callback;
  l->callbackValue = callbackValue;
  if (!BuildSecurity(l, access) || !AllocateArrays(l)) {
    ReleaseParts(l);
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
  for (DWORD i = 0; i < l->instanceCount; ++i) {
    if (!CreateInstance(l, l->instances[i], i == 0)) {
      DWORD code = RtouGetLastError();
      ReleaseParts(l);
      CouSetLastError(code);
      return nullptr;
    }
  }
  return l;
}

}  // namespace ou::pipe

DLLEXPORT POU_PIPE_LISTENER_INFO WINAPI CouPipeListenerInit(LPCWSTR pipeName, DWORD bufferSize, DWORD instanceCount,
                                                            DWORD workerCount, DWORD defaultTimeout,
                                                            HANDLE stopEvent, OU_REQUEST_CALLBACK callback,
                                                            LPVOID callbackValue) {
  return ou::pipe::NewListener(pipeName, bufferSize, instanceCount, workerCount, defaultTimeout, stopEvent, callback,
                               callbackValue, ou::pipe::PipeAccess::kEveryone);
}

DLLEXPORT BOOL WINAPI CouPipeListenerDestroy(POU_PIPE_LISTENER_INFO listener, DWORD milliseconds) {
  if (!listener) return TRUE;
  if (!WorkersEnded(listener, milliseconds)) {
    CouSetLastError(OU_ERR_IO);
    return FALSE;
  }
  return ReleaseParts(listener) ? TRUE : FALSE;
}
