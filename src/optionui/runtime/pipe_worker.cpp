// A worker serves one connected client: it reads a request, has the callback answer it and writes the
// answer back, as often as the client asks, until the client goes, the callback refuses, the listener
// stops, or the client lets a deadline pass (no request, or its reply not taken).
#include "optionui/runtime/pipe_internal.h"

namespace ou::pipe {
namespace {

constexpr DWORD kConnectPollMs = 100;
constexpr DWORD kConnectPolls = OU_PIPE_REPLY_DEADLINE_MS / kConnectPollMs;

struct Worker {
  Connection* c;
  LPBYTE buffer = nullptr;  // request half, then reply half
  OU_PIPE_CLINENT_INFO client{};
  bool overdue = false;  // a deadline ended the connection: the client is not waited for to read the rest
};

bool Fail(DWORD code) {
  CouSetLastError(code);
  return false;
}

bool AwaitConnect(OU_PIPE_INSTANCE& in) {
  for (DWORD poll = 0; poll < kConnectPolls; ++poll) {
    DWORD unused = 0;
    if (GetOverlappedResult(in.pipe, &in.overlapped, &unused, TRUE)) return true;
    DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return true;
    if (error != ERROR_IO_INCOMPLETE) return Fail(OU_ERR_IO);
    Sleep(kConnectPollMs);
  }
  return Fail(OU_ERR_IO);
}

// The client's process and session as the pipe knows them, in the record the callback gets.
void IdentifyPeer(HANDLE pipe, OU_PIPE_CLINENT_INFO& client) {
  OU_PIPE_PEER peer{};
  ULONG pid = 0, session = 0;
  if (!GetNamedPipeClientProcessId(pipe, &pid)) return;
  GetNamedPipeClientSessionId(pipe, &session);
  peer.kind = OU_PIPE_PEER_KIND;
  peer.processId = pid;
  peer.sessionId = session;
  static_assert(sizeof(peer) <= sizeof(client.address));
  CopyMemory(client.address, &peer, sizeof(peer));
}

// Finishes an overlapped read or write within `limit` ms: the stop event or the deadline cancels it
// (and waits until the pipe has let go of the buffer), the instance's event completes it.
bool Finish(Worker& w, BOOL started, DWORD& bytes, DWORD failCode, DWORD limit) {
  OU_PIPE_INSTANCE& in = w.c->instance;
  if (started) return GetOverlappedResult(in.pipe, &in.overlapped, &bytes, FALSE) || Fail(failCode);
  if (GetLastError() != ERROR_IO_PENDING) return Fail(failCode);
  HANDLE wait[2] = {w.c->listener->stopEvent, in.event};
  DWORD r = WaitForMultipleObjects(2, wait, FALSE, limit);
  if (r == WAIT_OBJECT_0 + 1) return GetOverlappedResult(in.pipe, &in.overlapped, &bytes, TRUE) || Fail(failCode);
  CancelIo(in.pipe);
  GetOverlappedResult(in.pipe, &in.overlapped, &bytes, TRUE);
  if (r == WAIT_OBJECT_0) return Fail(OU_ERR_SERVER_STOPPING);
  w.overdue = r == WAIT_TIMEOUT;
  return Fail(w.overdue ? OU_ERR_TIMEOUT : OU_ERR_IO);
}

void Restart(OU_PIPE_INSTANCE& in) {
  in.overlapped = {};
  in.overlapped.hEvent = in.event;
}

// A message longer than the buffer fails the read with ERROR_MORE_DATA: the request is refused.
bool ReadRequest(Worker& w, DWORD& length) {
  OU_PIPE_INSTANCE& in = w.c->instance;
  Restart(in);
  length = 0;
  BOOL done = ReadFile(in.pipe, w.buffer, w.c->listener->bufferSize, &length, &in.overlapped);
  if (!Finish(w, done, length, OU_ERR_READ, OU_PIPE_IDLE_DEADLINE_MS)) return false;
  return length != 0 || Fail(OU_ERR_READ);
}

bool WriteReply(Worker& w, DWORD length) {
  OU_PIPE_INSTANCE& in = w.c->instance;
  Restart(in);
  DWORD written = 0;
  BOOL done = WriteFile(in.pipe, w.buffer + w.c->listener->bufferSize, length, &written, &in.overlapped);
  if (!Finish(w, done, written, OU_ERR_WRITE, OU_PIPE_REPLY_DEADLINE_MS)) return false;
  return written == length || Fail(OU_ERR_WRITE);
}

bool Exchange(Worker& w) {
  POU_PIPE_LISTENER_INFO l = w.c->listener;
  DWORD length = 0, replyLength = 0;
  if (!ReadRequest(w, length)) return false;
  LPBYTE reply = w.buffer + l->bufferSize;
  if (!l->callback(&w.client, w.buffer, length, reply, l->bufferSize, &replyLength, l->callbackValue,
                   l->stopEvent)) {
    if (RtouGetLastError() == 0) CouSetLastError(OU_ERR_UNKNOWN);
    return false;
  }
  // Never more than the room: what lies behind it is not the callback's answer.
  if (replyLength > l->bufferSize) return Fail(OU_ERR_WRITE);
  return WriteReply(w, replyLength);
}

void Serve(Worker& w) {
  POU_PIPE_LISTENER_INFO l = w.c->listener;
  if (!AwaitConnect(w.c->instance)) return;
  IdentifyPeer(w.c->instance.pipe, w.client);
  w.buffer = static_cast<LPBYTE>(CouRefCountHeapAlloc(l->bufferHeap, 2 * static_cast<SIZE_T>(l->bufferSize)));
  if (!w.buffer) {
    Fail(OU_ERR_NO_MEMORY);
    return;
  }
  while (Exchange(w)) {
  }
}

}  // namespace

DWORD WINAPI WorkerThread(LPVOID param) {
  Worker w{static_cast<Connection*>(param)};
  CouSetLastError(0);
  Serve(w);
  CloseInstance(w.c->instance, !w.overdue);
  CouRefCountHeapFree(w.c->listener->bufferHeap, w.buffer);
  Release(w.c);
  CouFreeTlsThread();
  return 0;
}

}  // namespace ou::pipe
