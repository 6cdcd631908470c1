#include "optionui/runtime/sock_io.h"

namespace ou::sock {
namespace {

constexpr DWORD kWouldBlockPauseMs = 500;

// Repeats `step(done, left)` (one send or recv, its result) until `length` bytes have gone.
template <class Step>
bool Transfer(DWORD length, Step step) {
  DWORD done = 0;
  while (done < length) {
    int n = step(done, length - done);
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      Sleep(kWouldBlockPauseMs);
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<DWORD>(n);
  }
  return true;
}

}  // namespace

bool SendAll(SOCKET s, const BYTE* data, DWORD length) {
  return Transfer(length, [&](DWORD done, DWORD left) {
    return send(s, reinterpret_cast<const char*>(data + done), static_cast<int>(left), 0);
  });
}

bool ReceiveAll(SOCKET s, LPBYTE into, DWORD length) {
  BYTE scratch[1024];
  return Transfer(length, [&](DWORD done, DWORD left) {
    LPBYTE target = into ? into + done : scratch;
    DWORD ask = !into && left > sizeof(scratch) ? DWORD(sizeof(scratch)) : left;
    return recv(s, reinterpret_cast<char*>(target), static_cast<int>(ask), 0);
  });
}

}  // namespace ou::sock
