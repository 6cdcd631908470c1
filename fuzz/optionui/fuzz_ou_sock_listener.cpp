// The TCP listener's receive and slot loop over real loopback connections. The input is a script:
// each step opens a connection, sends the next bytes of the input on one, reads what has come back,
// closes one, or moves the clock past a deadline. Whatever the peers send, every reply the listener
// writes is one whole frame within its limit, and the listener keeps serving: after every sixteenth
// script a fresh connection gets its answer.
#include <winplat/clock_control.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/wire_checks.h"

namespace {

using fuzzmachine::Require;

constexpr DWORD kPort = 29177;
constexpr DWORD kLargest = 256;
constexpr size_t kConnections = 6;
constexpr size_t kFrame = sizeof(OU_SOCK_MSG_HEADER);
POU_SOCK_LISTENER listener = nullptr;

int WINAPI Echo(POU_PIPE_CLINENT_INFO, LPBYTE request, DWORD length, LPBYTE reply, DWORD room, LPDWORD replyLength,
                LPVOID, HANDLE) {
  if (length && request[0] == 'X') return 0;  // refused: the connection ends
  DWORD n = std::min(length, room);
  std::memcpy(reply, request, n);
  *replyLength = length && request[0] == 'L' ? room + 1 : n;  // 'L': more than the room holds
  return 1;
}

DWORD WINAPI Loop(LPVOID) { return CouSockListenerWaitProc(listener); }

SOCKET Connect() {
  SOCKET s = CouSockConnectToServer(u"127.0.0.1", kPort);
  if (s == INVALID_SOCKET) return s;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return s;
}

// What a connection has received so far: whole frames are checked and taken off the front.
struct Peer {
  SOCKET socket = INVALID_SOCKET;
  std::vector<uint8_t> in;
  void Read() {
    char buffer[1024];
    for (;;) {
      int n = recv(socket, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      in.insert(in.end(), buffer, buffer + n);
    }
    while (in.size() >= kFrame) {
      Require(ou::wire::FrameHeaderValid(std::span<const uint8_t>(in.data(), kFrame), kLargest));
      DWORD length = 0;
      std::memcpy(&length, in.data() + 8, 4);
      if (in.size() < kFrame + length) break;
      in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(kFrame + length));
    }
  }
  void Close() {
    if (socket != INVALID_SOCKET) closesocket(socket);
    socket = INVALID_SOCKET;
    in.clear();
  }
};

// A fresh connection is answered: the listener still serves after whatever came before.
void StillServes() {
  SOCKET s = CouSockConnectToServer(u"127.0.0.1", kPort);
  Require(s != INVALID_SOCKET);
  DWORD ms = 10000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms));
  std::vector<uint8_t> message(kFrame + 4);
  std::memcpy(message.data() + kFrame, "ping", 4);
  auto* header = reinterpret_cast<POU_SOCK_MSG_HEADER>(message.data());
  Require(CouSockSend(s, header, header + 1, 4) != FALSE);
  char reply[kLargest];
  DWORD got = 0;
  Require(CouSockRecv(s, reply, sizeof(reply), &got) != FALSE && got == 4 && std::memcmp(reply, "ping", 4) == 0);
  closesocket(s);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmachine::Use("orbell-fuzz-sock-listener");
  WSADATA wsa;
  Require(WSAStartup(MAKEWORD(2, 2), &wsa) == 0);
  Require(CouInitLibrary());
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  listener = CouSockListenerInit(kPort, kLargest, stop, Echo, nullptr);
  Require(listener != nullptr);
  Require(CreateThread(nullptr, 0, Loop, nullptr, 0, nullptr) != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Peer peers[kConnections];
  size_t at = 0;
  while (at + 2 <= size) {
    BYTE op = data[at], arg = data[at + 1];
    at += 2;
    Peer& p = peers[arg % kConnections];
    switch (op % 5) {
      case 0:
        if (p.socket == INVALID_SOCKET) p.socket = Connect();
        break;
      case 1: {
        size_t n = std::min<size_t>(size - at, 1 + arg % 64);
        if (p.socket != INVALID_SOCKET) send(p.socket, reinterpret_cast<const char*>(data + at), static_cast<int>(n), 0);
        at += n;
        break;
      }
      case 2:
        if (p.socket != INVALID_SOCKET) p.Read();
        break;
      case 3:
        p.Close();
        break;
      default:
        winplat::AdvanceClock(arg & 1 ? OU_SOCK_FRAME_DEADLINE_MS : OU_SOCK_IDLE_DEADLINE_MS);
        break;
    }
  }
  for (Peer& p : peers) {
    if (p.socket != INVALID_SOCKET) p.Read();
    p.Close();
  }
  static unsigned runs = 0;
  if (++runs % 16 == 0) StillServes();
  return 0;
}
