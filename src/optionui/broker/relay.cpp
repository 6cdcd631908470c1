#include "relay.h"

#include <cstring>
#include <vector>

#include "broker_status.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/wire_checks.h"
#include "relay_connections.h"

namespace broker {
namespace {

// A server answers within the time-out the request carries, or says it passed: the margin covers its
// delivery and the way back. A request without one may wait for a person at the other end.
constexpr DWORD kAnswerMarginMs = 5000;
constexpr DWORD kAnswerBoundMs = 600000;
// A request fits the pipe's buffer: its write completes at once unless the server stopped reading.
constexpr DWORD kWriteBoundMs = 10000;

enum class Io { kDone, kFailed, kStopped, kOverdue };

DWORD StatusOf(Io io) {
  if (io == Io::kStopped) return kStatusStopping;
  if (io == Io::kOverdue) return kStatusNoAnswer;
  return kStatusRelayBroken;
}

// Completes an overlapped read or write within `limit` ms; the stop event or the deadline cancels it.
Io Complete(RelayConnection& c, OVERLAPPED& ov, BOOL started, DWORD& bytes, HANDLE stop, DWORD limit) {
  if (!started && GetLastError() != ERROR_IO_PENDING) return Io::kFailed;
  HANDLE waits[2] = {c.event.get(), stop};
  DWORD r = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, limit);
  if (r == WAIT_OBJECT_0) return GetOverlappedResult(c.pipe.get(), &ov, &bytes, TRUE) ? Io::kDone : Io::kFailed;
  CancelIo(c.pipe.get());
  GetOverlappedResult(c.pipe.get(), &ov, &bytes, TRUE);
  return r == WAIT_OBJECT_0 + 1 ? Io::kStopped : r == WAIT_TIMEOUT ? Io::kOverdue : Io::kFailed;
}

Io Write(RelayConnection& c, std::span<const BYTE> request, HANDLE stop) {
  OVERLAPPED ov{};
  ov.hEvent = c.event.get();
  DWORD written = 0;
  BOOL started = WriteFile(c.pipe.get(), request.data(), static_cast<DWORD>(request.size()), &written, &ov);
  Io io = Complete(c, ov, started, written, stop, kWriteBoundMs);
  return io == Io::kDone && written != request.size() ? Io::kFailed : io;
}

// An answer longer than the room fails the read (ERROR_MORE_DATA): it is no answer to this request.
Io Read(RelayConnection& c, std::vector<BYTE>& answer, HANDLE stop, DWORD limit) {
  OVERLAPPED ov{};
  ov.hEvent = c.event.get();
  DWORD got = 0;
  answer.assign(OU_MAX_REQUEST, 0);
  BOOL started = ReadFile(c.pipe.get(), answer.data(), static_cast<DWORD>(answer.size()), &got, &ov);
  Io io = Complete(c, ov, started, got, stop, limit);
  answer.resize(io == Io::kDone ? got : 0);
  return io;
}

OU_MSG_HEADER HeaderOf(std::span<const BYTE> request) {
  OU_MSG_HEADER h;
  std::memcpy(&h, request.data(), sizeof(h));
  return h;
}

DWORD AnswerLimit(const OU_MSG_HEADER& h) {
  if (!(h.flags & OU_MSG_FLAG_TIMEOUT)) return kAnswerBoundMs;
  ULONGLONG limit = ULONGLONG{h.timeout} + kAnswerMarginMs;
  return limit < INFINITE ? static_cast<DWORD>(limit) : INFINITE - 1;
}

DWORD AllowedReply(const OU_MSG_HEADER& h) {
  if (h.postFlag) return sizeof(OU_SERVER_REGISTER_RESPONSE);
  DWORD capacity = h.replyCapacity < OU_MAX_SERVER_REPLY_PAYLOAD ? h.replyCapacity : OU_MAX_SERVER_REPLY_PAYLOAD;
  return static_cast<DWORD>(sizeof(OU_SERVER_REGISTER_RESPONSE)) + capacity;
}

// One exchange; a connection kept from before that the server has closed since is replaced once by
// a fresh one, and only while the request has not reached the server.
DWORD Exchange(const Registration& server, std::span<const BYTE> request, std::vector<BYTE>& answer, HANDLE stop) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<RelayConnection> c = attempt == 0 ? TakeKept(server) : std::nullopt;
    bool kept = c.has_value();
    if (!c) c = OpenRelayConnection(server);
    if (!c) return kStatusNoServer;
    Io io = Write(*c, request, stop);
    if (io == Io::kFailed && kept) continue;
    if (io == Io::kDone) io = Read(*c, answer, stop, AnswerLimit(HeaderOf(request)));
    if (io != Io::kDone) return StatusOf(io);
    Keep(std::move(*c));
    return 0;
  }
  return kStatusRelayBroken;
}

}  // namespace

DWORD RelayToServer(const Registration& server, std::span<const BYTE> request, std::span<BYTE> reply,
                    DWORD& replyLength, HANDLE stop) {
  std::vector<BYTE> answer;
  if (DWORD status = Exchange(server, request, answer, stop)) return status;
  if (ou::wire::ReplyFault(answer, OU_MSG_CMD_MESSAGE) != 0) return kStatusRelayBroken;
  DWORD length = static_cast<DWORD>(answer.size());
  DWORD allowed = AllowedReply(HeaderOf(request));
  if (length > allowed) length = allowed;
  if (length > reply.size()) return kStatusRelayBroken;
  std::memcpy(reply.data(), answer.data(), length);
  replyLength = length;
  return 0;
}

}  // namespace broker
