// Reading one pipe message into a buffer of limited size: a longer message is cut at the buffer's size
// and its rest read away, so the next read on the connection starts with the next message.
#pragma once
#include <windows.h>

namespace ou::io {

// Bytes of the message kept in `got` (at most `capacity`); `whole` is the message's full length. False
// when a read failed or nothing came (the system error says why).
bool ReadCut(HANDLE pipe, LPBYTE buffer, DWORD capacity, DWORD& got, DWORD& whole);

// Writes one message. The system reports a pipe whose other end is going away as ERROR_NO_DATA (or
// ERROR_PIPE_NOT_CONNECTED); such a write is retried on a fresh connection this many times at most.
inline constexpr int kMaxRewrites = 3;

}  // namespace ou::io
