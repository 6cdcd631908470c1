#include "optionui/runtime/message_io.h"

namespace ou::io {

bool ReadCut(HANDLE pipe, LPBYTE buffer, DWORD capacity, DWORD& got, DWORD& whole) {
  got = 0;
  whole = 0;
  BYTE scratch[1024];
  for (;;) {
    bool room = got < capacity;
    LPBYTE into = room ? buffer + got : scratch;
    DWORD ask = room ? capacity - got : sizeof(scratch);
    DWORD n = 0;
    BOOL done = ReadFile(pipe, into, ask, &n, nullptr);
    DWORD error = GetLastError();
    if (room) got += n;
    whole += n;
    if (done) {
      if (whole != 0) return true;
      SetLastError(ERROR_NO_DATA);
      return false;
    }
    if (error != ERROR_MORE_DATA) {
      SetLastError(error);
      return false;
    }
  }
}

}  // namespace ou::io
