/*
 * Moves whole messages over an overlapped message-mode pipe and builds one request and answer
 * exchange on top of that. call_service connects, writes the request, reads the answer and closes
 * the pipe, so each call has a connection of its own. Both transfers start an overlapped operation
 * and hand it to complete, which waits until a deadline and reports either the bytes moved or a
 * Win32 error.
 */
#include "spool/spooler_pipe.h"

namespace winplat::spool::wire {
namespace {

constexpr DWORD kChunk = 65536;
constexpr DWORD kBusyWaitMs = 5000;
constexpr int kBusyTries = 4;
constexpr DWORD kCallFailed = 1726;  // RPC_S_CALL_FAILED

class Event {
 public:
  Event() : h_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Event() {
    if (h_) CloseHandle(h_);
  }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// Clamped at 0 because the subtraction is unsigned: a deadline missed by 5 ms would otherwise wrap
// to an enormous wait.
ULONGLONG remaining(ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : deadline - now;
}

// Completes one overlapped transfer started on `pipe`; true when it moved its bytes (a message read
// in part gives ERROR_MORE_DATA in `error` and true).
bool complete(HANDLE pipe, OVERLAPPED& ov, BOOL started, ULONGLONG deadline, DWORD& done, DWORD& error) {
  error = started ? 0 : GetLastError();
  if (!started && error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return false;
  if (WaitForSingleObject(ov.hEvent, DWORD(remaining(deadline))) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &ov);
    // The kernel may still use `ov` and the caller's buffer until the cancelled transfer has
    // ended, so this blocks before either goes out of scope.
    GetOverlappedResult(pipe, &ov, &done, TRUE);
    error = ERROR_SEM_TIMEOUT;
    return false;
  }
  error = 0;
  if (!GetOverlappedResult(pipe, &ov, &done, FALSE)) error = GetLastError();
  return error == 0 || error == ERROR_MORE_DATA;
}

HANDLE connect_pipe(DWORD& error) {
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    // Read, write and set the read mode: what the service's pipe grants every account.
    HANDLE pipe = CreateFileW(kPipeName, GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      // A client's pipe handle starts in byte mode; message mode is what makes a partial read
      // report ERROR_MORE_DATA, on which read_message relies.
      DWORD mode = PIPE_READMODE_MESSAGE;
      SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
      return pipe;
    }
    error = GetLastError();
    if (error != ERROR_PIPE_BUSY) return INVALID_HANDLE_VALUE;
    // The wait reserves no instance, so another client may take it first; hence the loop opens
    // again, up to four times.
    WaitNamedPipeW(kPipeName, kBusyWaitMs);
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool read_message(HANDLE pipe, std::vector<uint8_t>& message, size_t limit, DWORD timeout_ms, DWORD& error) {
  Event event;
  // One deadline covers all chunks, so a slow sender can't renew the timeout with each part.
  ULONGLONG deadline = GetTickCount64() + timeout_ms;
  message.clear();
  for (;;) {
    size_t at = message.size();
    if (at > limit) {
      error = ERROR_INVALID_DATA;
      return false;
    }
    message.resize(at + kChunk);
    OVERLAPPED ov{};
    ov.hEvent = event.get();
    ResetEvent(ov.hEvent);
    DWORD done = 0;
    BOOL started = ReadFile(pipe, message.data() + at, kChunk, nullptr, &ov);
    bool moved = complete(pipe, ov, started, deadline, done, error);
    // Trims the chunk to what arrived: after 65536 bytes and then 100, the message holds 65636.
    message.resize(at + (moved ? done : 0));
    if (!moved) return false;
    if (error != ERROR_MORE_DATA) return message.size() <= limit || (error = ERROR_INVALID_DATA, false);
  }
}

bool write_message(HANDLE pipe, const std::vector<uint8_t>& message, DWORD timeout_ms, DWORD& error) {
  Event event;
  OVERLAPPED ov{};
  ov.hEvent = event.get();
  DWORD done = 0;
  BOOL started = WriteFile(pipe, message.data(), DWORD(message.size()), nullptr, &ov);
  if (!complete(pipe, ov, started, GetTickCount64() + timeout_ms, done, error)) return false;
  if (done == message.size()) return true;
  error = ERROR_WRITE_FAULT;
  return false;
}

std::optional<Reply> call_service(const Writer& request) {
  DWORD error = 0;
  HANDLE pipe = connect_pipe(error);
  if (pipe == INVALID_HANDLE_VALUE) {
    // Only a missing pipe counts as no service; one that stays busy gives a reply with
    // RPC_S_SERVER_UNAVAILABLE.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    return Reply{RPC_S_SERVER_UNAVAILABLE, {}};
  }
  Reply reply{kCallFailed, {}};
  std::vector<uint8_t> answer;
  if (write_message(pipe, request.bytes(), kCallTimeoutMs, error) &&
      read_message(pipe, answer, kMaxMessage, kCallTimeoutMs, error)) {
    Reader r(answer);
    DWORD code = r.u32();
    // ok() guarantees the four bytes of the code, so begin() + 4 is in range; a shorter answer
    // leaves kCallFailed.
    if (r.ok()) reply = Reply{code, std::vector<uint8_t>(answer.begin() + 4, answer.end())};
  }
  CloseHandle(pipe);
  return reply;
}

}  // namespace winplat::spool::wire
