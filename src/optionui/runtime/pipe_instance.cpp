// One pipe instance of a listener: created ahead of its client with an overlapped connect pending, so
// a connecting client always finds one waiting.
#include "optionui/runtime/pipe_internal.h"

namespace ou::pipe {
namespace {

// Message pipes keep request boundaries; remote clients are refused by the pipe itself as well as by
// the security descriptor.
constexpr DWORD kOpenMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
constexpr DWORD kPipeMode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
// Clients that come and go between the creation of an instance and its connect; each try needs one.
constexpr int kGoneClientRetries = 16;

bool Fail(OU_PIPE_INSTANCE& instance, DWORD code) {
  CloseInstance(instance);
  CouSetLastError(code);
  return false;
}

}  // namespace

void ClearInstance(OU_PIPE_INSTANCE& instance) {
  instance.pipe = INVALID_HANDLE_VALUE;
  instance.overlapped = {};
  instance.event = nullptr;
}

bool InstanceLive(const OU_PIPE_INSTANCE& instance) { return instance.event != nullptr; }

bool CreateInstance(POU_PIPE_LISTENER_INFO listener, OU_PIPE_INSTANCE& instance, bool first) {
  ClearInstance(instance);
  DWORD openMode = kOpenMode | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  instance.pipe = CreateNamedPipeW(listener->pipeName, openMode, kPipeMode, PIPE_UNLIMITED_INSTANCES,
                                   listener->bufferSize, listener->bufferSize, listener->defaultTimeout,
                                   &listener->securityAttributes);
  if (instance.pipe == INVALID_HANDLE_VALUE) return Fail(instance, OU_ERR_CREATE);
  instance.event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!instance.event) return Fail(instance, OU_ERR_CREATE);
  for (int attempt = 0; attempt < kGoneClientRetries; ++attempt) {
    instance.overlapped = {};
    instance.overlapped.hEvent = instance.event;
    if (ConnectNamedPipe(instance.pipe, &instance.overlapped)) return true;
    switch (GetLastError()) {
      case ERROR_IO_PENDING:
        return true;
      case ERROR_PIPE_CONNECTED:  // the client came first: nothing will signal the event for it
        SetEvent(instance.event);
        return true;
      case ERROR_NO_DATA:  // a client opened and closed the new instance already: wait for the next
        DisconnectNamedPipe(instance.pipe);
        continue;
      default:
        return Fail(instance, OU_ERR_IO);
    }
  }
  return Fail(instance, OU_ERR_IO);
}

bool CloseInstance(OU_PIPE_INSTANCE& instance, bool flush) {
  bool ok = true;
  auto step = [&ok](BOOL done) {
    if (done) return;
    CouSetLastError(OU_ERR_IO);
    ok = false;
  };
  if (instance.pipe != INVALID_HANDLE_VALUE) {
    if (flush) step(FlushFileBuffers(instance.pipe));
    step(DisconnectNamedPipe(instance.pipe));
    step(CloseHandle(instance.pipe));
  }
  if (instance.event) step(CloseHandle(instance.event));
  ClearInstance(instance);
  return ok;
}

}  // namespace ou::pipe
