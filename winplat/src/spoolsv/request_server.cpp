#include "spoolsv/request_server.h"

#include <sddl.h>

#include <chrono>

#include "spool/spooler_pipe.h"

namespace winplat::spoolsv {
namespace {

namespace wire = spool::wire;

constexpr DWORD kRequestTimeoutMs = 10000;
constexpr DWORD kCloseWaitMs = 5000;
constexpr DWORD kDrainMs = 30000;

// Every account may call (read and write, never add an instance of its own); what a call may do is
// checked per request as the client.
HANDLE create_instance(bool first) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12018b;;;WD)", SDDL_REVISION_1,
                                                       &sa.lpSecurityDescriptor, nullptr);
  DWORD open = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
  HANDLE pipe = CreateNamedPipeW(wire::kPipeName, open, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, sa.lpSecurityDescriptor ? &sa : nullptr);
  LocalFree(sa.lpSecurityDescriptor);
  return pipe;
}

// The request thread acts as its client with full rights of that account, not merely knowing who it is:
// a client that allowed only identification would otherwise be served with the service's own rights.
bool acting_as_client(HANDLE pipe) {
  if (!ImpersonateNamedPipeClient(pipe)) return false;
  HANDLE token = nullptr;
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
  DWORD size = 0;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (!GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof level, &size)) level = SecurityAnonymous;
    CloseHandle(token);
  }
  if (level >= SecurityImpersonation) return true;
  RevertToSelf();
  return false;
}

std::vector<uint8_t> refusal(DWORD error) {
  wire::Writer w;
  w.u32(error);
  return w.bytes();
}

// Waits for a client on `pipe`; false when the server is stopping or the connect failed.
bool accept(HANDLE pipe, HANDLE stop_event) {
  HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED ov{};
  ov.hEvent = connected;
  bool ok = ConnectNamedPipe(pipe, &ov);
  DWORD error = ok ? 0 : GetLastError();
  if (error == ERROR_PIPE_CONNECTED) ok = true;
  if (error == ERROR_IO_PENDING) {
    HANDLE waits[2] = {connected, stop_event};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
      DWORD done = 0;
      ok = GetOverlappedResult(pipe, &ov, &done, FALSE);
    } else {
      CancelIoEx(pipe, &ov);
      DWORD done = 0;
      GetOverlappedResult(pipe, &ov, &done, TRUE);
    }
  }
  CloseHandle(connected);
  return ok;
}

}  // namespace

bool RequestServer::start(RequestHandler handler, DWORD& error) {
  shared_->handler = std::move(handler);
  HANDLE first = create_instance(true);
  if (first == INVALID_HANDLE_VALUE) {
    error = GetLastError() == ERROR_ACCESS_DENIED ? ERROR_SERVICE_ALREADY_RUNNING : GetLastError();
    return false;
  }
  stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  listener_ = std::thread([this, first] { listen(first); });
  return true;
}

void RequestServer::stop() {
  if (!listener_.joinable()) return;
  SetEvent(stop_event_);
  listener_.join();
  std::unique_lock guard(shared_->lock);
  shared_->idle.wait_for(guard, std::chrono::milliseconds(kDrainMs), [&] { return shared_->serving == 0; });
  guard.unlock();
  CloseHandle(stop_event_);
  stop_event_ = nullptr;
}

void RequestServer::listen(HANDLE first) {
  HANDLE next = first;
  while (next != INVALID_HANDLE_VALUE && WaitForSingleObject(stop_event_, 0) != WAIT_OBJECT_0) {
    if (!accept(next, stop_event_)) {
      if (WaitForSingleObject(stop_event_, 0) == WAIT_OBJECT_0) break;
      DisconnectNamedPipe(next);
      continue;
    }
    HANDLE connected = next;
    next = create_instance(false);  // listening again before the connected one is handed on
    {
      std::lock_guard guard(shared_->lock);
      ++shared_->serving;
    }
    std::thread([shared = shared_, connected] { serve(shared, connected); }).detach();
  }
  if (next != INVALID_HANDLE_VALUE) CloseHandle(next);
}

void RequestServer::serve(const std::shared_ptr<Shared>& shared, HANDLE pipe) {
  std::vector<uint8_t> request;
  DWORD error = 0;
  if (wire::read_message(pipe, request, wire::kMaxMessage, kRequestTimeoutMs, error)) {
    ULONG pid = 0;
    GetNamedPipeClientProcessId(pipe, &pid);
    std::vector<uint8_t> reply;
    if (acting_as_client(pipe)) {
      reply = shared->handler(pid, request);
      RevertToSelf();
    } else {
      reply = refusal(ERROR_CANNOT_IMPERSONATE);
    }
    if (wire::write_message(pipe, reply, kRequestTimeoutMs, error)) {
      std::vector<uint8_t> rest;  // the client reads its answer, then closes its end
      wire::read_message(pipe, rest, 16, kCloseWaitMs, error);
    }
  }
  CloseHandle(pipe);
  std::lock_guard guard(shared->lock);
  if (--shared->serving == 0) shared->idle.notify_all();
}

}  // namespace winplat::spoolsv
