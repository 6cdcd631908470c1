// The socket listener's loop. One thread owns every slot: it accepts, receives frames piece by piece,
// hands each whole request to a thread of its own and sends the reply back when that thread is done.
// Sockets are non-blocking, so a slow client never holds up the others; deadlines and a share per peer
// keep idle or trickling clients from holding the slots.
#include <algorithm>
#include <cstring>
#include <span>

#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/sock_slots.h"
#include "optionui/runtime/wire_checks.h"

namespace ou::sock {

void CloseSlot(OU_SOCK_SLOT& slot) {
  if (slot.socket != INVALID_SOCKET) {
    if (!slot.listening) shutdown(slot.socket, SD_BOTH);
    closesocket(slot.socket);
  }
  if (slot.requestThread) CloseHandle(slot.requestThread);
  slot.socket = INVALID_SOCKET;
  slot.listening = 0;
  slot.requestThread = nullptr;
  slot.busy = 0;
  slot.state = OU_SOCK_STATE_HEADER;
  slot.received = slot.sent = 0;
}

}  // namespace ou::sock

namespace {

using ou::sock::CloseSlot;

constexpr DWORD kFrame = sizeof(OU_SOCK_MSG_HEADER);
constexpr DWORD kThreadPollMs = 100;
constexpr LONG kIdleSelectSeconds = 1;
constexpr DWORD kSelectFailurePauseMs = 100;

// The frame in the receive buffer starts its request thread when it is whole; a bad one closes the slot.
void NextFrame(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  std::span<const uint8_t> got(s.receiveBuffer, s.received);
  switch (ou::wire::AdvanceFrame(s.state, s.payloadLength, got, l->maxPayload)) {
    case ou::wire::FrameStep::NeedMore:
      return;
    case ou::wire::FrameStep::Bad:
      return CloseSlot(s);
    case ou::wire::FrameStep::Complete:
      break;
  }
  s.requestThread = CreateThread(nullptr, 0, CouSockRequestThread, &s, 0, nullptr);
  if (!s.requestThread) return CloseSlot(s);
  s.busy = 1;
}

// The reply is out: bytes the client sent behind its request are the next request, answered in turn.
void ReplySent(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  DWORD used = kFrame + s.payloadLength;
  DWORD behind = s.received > used ? s.received - used : 0;
  if (behind) MoveMemory(s.receiveBuffer, s.receiveBuffer + used, behind);
  s.state = OU_SOCK_STATE_HEADER;
  s.received = behind;
  s.since = GetTickCount64();
  if (behind) NextFrame(l, s);
}

// Sends what the socket takes now; false when the connection failed.
bool SendSome(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  while (s.sent < s.replyTotal) {
    int n = send(s.socket, reinterpret_cast<const char*>(s.replyBuffer + s.sent),
                 static_cast<int>(s.replyTotal - s.sent), 0);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return true;
    if (n <= 0) return false;
    s.sent += static_cast<DWORD>(n);
  }
  ReplySent(l, s);
  return true;
}

// A request thread that ended: its reply goes out, or the connection ends when it gave none.
void CollectRequest(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  if (WaitForSingleObject(s.requestThread, 0) != WAIT_OBJECT_0) return;
  DWORD replied = 0;
  BOOL known = GetExitCodeThread(s.requestThread, &replied);
  CloseHandle(s.requestThread);
  s.requestThread = nullptr;
  s.busy = 0;
  if (!known || replied != 1) return CloseSlot(s);
  s.replyTotal = s.replyLength + kFrame;
  s.sent = 0;
  s.state = OU_SOCK_STATE_SENDING;
  s.since = GetTickCount64();
  if (!SendSome(l, s)) CloseSlot(s);
}

bool CollectRequests(POU_SOCK_LISTENER l) {
  HANDLE threads[OU_SOCK_SLOTS];
  DWORD n = 0;
  for (const OU_SOCK_SLOT& s : l->slots)
    if (s.busy) threads[n++] = s.requestThread;
  if (n == 0) return false;
  WaitForMultipleObjects(n, threads, FALSE, kThreadPollMs);
  for (OU_SOCK_SLOT& s : l->slots)
    if (s.busy) CollectRequest(l, s);
  return std::any_of(std::begin(l->slots), std::end(l->slots), [](const OU_SOCK_SLOT& s) { return s.busy != 0; });
}

bool SamePeer(const SOCKADDR_STORAGE& a, const SOCKADDR_STORAGE& b) {
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET) {
    return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
  }
  if (a.ss_family == AF_INET6) {
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
  }
  return false;
}

bool IsClient(const OU_SOCK_SLOT& s) { return s.socket != INVALID_SOCKET && !s.listening; }

// The slot a newcomer gets: a free one, unless its peer holds its share already; then (or with every
// slot taken) the one that has waited longest of that peer's (or of all) that no request thread uses.
OU_SOCK_SLOT* SlotFor(POU_SOCK_LISTENER l, const SOCKADDR_STORAGE& peer) {
  DWORD held = 0;
  OU_SOCK_SLOT* free = nullptr;
  OU_SOCK_SLOT* oldestOwn = nullptr;
  OU_SOCK_SLOT* oldest = nullptr;
  for (OU_SOCK_SLOT& s : l->slots) {
    if (s.socket == INVALID_SOCKET) {
      if (!free) free = &s;
      continue;
    }
    if (!IsClient(s)) continue;
    bool own = SamePeer(s.peerAddress, peer);
    held += own ? 1 : 0;
    if (s.busy) continue;
    if (!oldest || s.since < oldest->since) oldest = &s;
    if (own && (!oldestOwn || s.since < oldestOwn->since)) oldestOwn = &s;
  }
  OU_SOCK_SLOT* taken = held >= OU_SOCK_CONNECTIONS_PER_PEER ? oldestOwn : free ? nullptr : oldest;
  if (held < OU_SOCK_CONNECTIONS_PER_PEER && free) return free;
  if (taken) CloseSlot(*taken);
  return taken;
}

void Accept(POU_SOCK_LISTENER l, OU_SOCK_SLOT& listening) {
  SOCKADDR_STORAGE peer{};
  int length = sizeof(peer);
  SOCKET s = WSAAccept(listening.socket, reinterpret_cast<SOCKADDR*>(&peer), &length, nullptr, 0);
  if (s == INVALID_SOCKET) return;
  OU_SOCK_SLOT* slot = SlotFor(l, peer);
  u_long nonBlocking = 1;
  // Without a slot the connection is closed at once: left in the backlog it would keep the listening
  // socket readable and the loop spinning.
  if (!slot || ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    shutdown(s, SD_BOTH);
    closesocket(s);
    return;
  }
  slot->socket = s;
  slot->listening = 0;
  slot->state = OU_SOCK_STATE_HEADER;
  slot->received = 0;
  slot->busy = 0;
  slot->since = GetTickCount64();
  slot->peerAddress = peer;
  slot->peerAddressLength = static_cast<DWORD>(std::clamp(length, 0, static_cast<int>(sizeof(peer))));
}

// Closes the connections that waited past their deadline: for a request, for the rest of a frame, or
// for the client to take its reply.
void CloseOverdue(POU_SOCK_LISTENER l) {
  ULONGLONG now = GetTickCount64();
  for (OU_SOCK_SLOT& s : l->slots) {
    if (!IsClient(s) || s.busy) continue;
    bool waiting = s.state == OU_SOCK_STATE_HEADER && s.received == 0;
    ULONGLONG limit = waiting ? OU_SOCK_IDLE_DEADLINE_MS : OU_SOCK_FRAME_DEADLINE_MS;
    if (now - s.since >= limit) CloseSlot(s);
  }
}

bool AllocateBuffers(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  SIZE_T bytes = SIZE_T{kFrame} + l->maxPayload;
  if (!s.receiveBuffer) s.receiveBuffer = static_cast<LPBYTE>(HeapAlloc(GetProcessHeap(), 0, bytes));
  if (!s.replyBuffer) s.replyBuffer = static_cast<LPBYTE>(HeapAlloc(GetProcessHeap(), 0, bytes));
  return s.receiveBuffer && s.replyBuffer;
}

void Receive(POU_SOCK_LISTENER l, OU_SOCK_SLOT& s) {
  if (!AllocateBuffers(l, s)) return CloseSlot(s);
  DWORD room = kFrame + l->maxPayload - s.received;
  int n = recv(s.socket, reinterpret_cast<char*>(s.receiveBuffer + s.received), static_cast<int>(room), 0);
  if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
  if (n <= 0) return CloseSlot(s);
  if (s.received == 0) s.since = GetTickCount64();  // the frame's first byte starts its deadline
  s.received += static_cast<DWORD>(n);
  NextFrame(l, s);
}

void FillSets(POU_SOCK_LISTENER l, fd_set& readable, fd_set& writable) {
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  for (const OU_SOCK_SLOT& s : l->slots) {
    if (s.socket == INVALID_SOCKET || s.busy) continue;
    if (s.state == OU_SOCK_STATE_SENDING && !s.listening) FD_SET(s.socket, &writable);
    else FD_SET(s.socket, &readable);
  }
}

void ServeReady(POU_SOCK_LISTENER l, fd_set& readable, fd_set& writable) {
  for (OU_SOCK_SLOT& s : l->slots) {
    if (s.socket == INVALID_SOCKET || s.busy) continue;
    if (s.listening) {
      if (FD_ISSET(s.socket, &readable)) Accept(l, s);
    } else if (s.state == OU_SOCK_STATE_SENDING) {
      if (FD_ISSET(s.socket, &writable) && !SendSome(l, s)) CloseSlot(s);
    } else if (FD_ISSET(s.socket, &readable)) {
      Receive(l, s);
    }
  }
}

void Pass(POU_SOCK_LISTENER l) {
  bool threadsRunning = CollectRequests(l);
  fd_set readable, writable;
  FillSets(l, readable, writable);
  timeval wait{threadsRunning ? 0 : kIdleSelectSeconds, 0};
  int ready = select(0, &readable, &writable, nullptr, &wait);
  if (ready == SOCKET_ERROR) {
    if (!threadsRunning) Sleep(kSelectFailurePauseMs);
    return;
  }
  if (ready > 0) ServeReady(l, readable, writable);
  CloseOverdue(l);
}

}  // namespace

DLLEXPORT BOOL WINAPI CouSockListenerWaitProc(POU_SOCK_LISTENER listener) {
  if (!listener || !listener->running) return FALSE;
  for (;;) {
    Pass(listener);
    if (listener->stopEvent && WaitForSingleObject(listener->stopEvent, 0) == WAIT_OBJECT_0) return TRUE;
  }
}
