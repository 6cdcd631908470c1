// Session handles: the table of live sessions, their creation and their release.
#include <winsock2.h>

#include <mutex>
#include <unordered_set>
#include <utility>

#include "common/scoped_handles.h"
#include "optionui/runtime/session_internal.h"

namespace ou::session {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_set<const void*> sessions;
};

// Never destroyed while the library is loaded; freed when the library is unloaded (FreeLibrary).
Table*& TableSlot() {
  static Table* table = new Table;
  return table;
}

Table& Sessions() { return *TableSlot(); }

bool Intact(const OU_SESSION_INFO& s) {
  return s.signature == OU_SESSION_SIGNATURE && s.size == OU_SESSION_INFO_SIZE &&
         s.endSignature == OU_SESSION_END_SIGNATURE;
}

}  // namespace

void ReleaseSessionTable() { delete std::exchange(TableSlot(), nullptr); }

bool Enter() {
  if (!CouInitLibrary()) return false;
  CouSetLastError(OU_ERR_UNKNOWN);
  return true;
}

void AddSession(POU_SESSION_INFO s) {
  Table& t = Sessions();
  std::lock_guard g(t.lock);
  t.sessions.insert(s);
}

POU_SESSION_INFO Check(POU_SESSION_INFO s) {
  Table& t = Sessions();
  {
    std::lock_guard g(t.lock);
    if (s && t.sessions.count(s) && Intact(*s)) return s;
  }
  CouSetLastError(OU_ERR_INVALID_HANDLE);
  return nullptr;
}

bool Withdraw(POU_SESSION_INFO s) {
  Table& t = Sessions();
  std::lock_guard g(t.lock);
  return t.sessions.erase(s) != 0;
}

POU_SESSION_INFO NewSession(LPCWSTR serverName, DWORD flags) {
  HeapBlock<OU_SESSION_INFO> block = AllocHeapBlock<OU_SESSION_INFO>(sizeof(OU_SESSION_INFO));
  if (!block) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
  POU_SESSION_INFO s = block.get();
  s->signature = OU_SESSION_SIGNATURE;
  s->size = OU_SESSION_INFO_SIZE;
  s->endSignature = OU_SESSION_END_SIGNATURE;
  s->pipe = INVALID_HANDLE_VALUE;
  s->socket = INVALID_SOCKET;
  s->timeout = OU_SESSION_NO_TIMEOUT;
  s->flags = flags;
  lstrcpynW(s->serverName, serverName, OU_SERVER_NAME_CHARS);
  s->messageBuffer = AllocHeapBlock<BYTE>(OU_CLIENT_MESSAGE_BUFFER).release();
  if (!s->messageBuffer) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
  s->header = reinterpret_cast<POU_MSG_HEADER>(s->messageBuffer + sizeof(OU_SOCK_MSG_HEADER));
  return block.release();
}

bool FreeSession(POU_SESSION_INFO s) {
  bool ok = true;
  if (s->pipe != INVALID_HANDLE_VALUE && !CloseHandle(s->pipe)) {
    CouSetLastError(OU_ERR_CLOSE);
    ok = false;
  }
  if (s->socket != INVALID_SOCKET) {
    shutdown(s->socket, SD_BOTH);
    closesocket(s->socket);
  }
  if (s->job) HeapFree(GetProcessHeap(), 0, s->job);
  if (s->messageBuffer) HeapFree(GetProcessHeap(), 0, s->messageBuffer);
  HeapFree(GetProcessHeap(), 0, s);
  return ok;
}

}  // namespace ou::session
