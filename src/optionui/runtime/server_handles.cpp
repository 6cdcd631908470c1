// The table of live server and message handles. A handle is looked up here before its memory is read,
// so a stale or made-up handle is refused instead of followed, and each call holds a reference for as
// long as it uses the object.
#include <mutex>
#include <unordered_set>

#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_set<const void*> servers;
  std::unordered_set<const void*> messages;  // messages the application may still name
};

// Never destroyed: delivery threads may still give back references while the process ends.
Table& Handles() {
  static Table* table = new Table;
  return *table;
}

bool ServerIntact(const OU_SERVER_INFO& s) {
  return s.signature == OU_SERVER_SIGNATURE && s.size == OU_SERVER_INFO_SIZE &&
         s.endSignature == OU_SERVER_END_SIGNATURE;
}

bool MessageIntact(const OU_MESSAGE_INFO& m) {
  return m.signature == OU_MESSAGE_SIGNATURE && m.size == OU_MESSAGE_INFO_SIZE &&
         m.endSignature == OU_MESSAGE_END_SIGNATURE;
}

void FreeServer(ServerBlock* s) {
  if (s->info.lockReady) DeleteCriticalSection(&s->info.lock);
  HeapFree(GetProcessHeap(), 0, s);
}

void FreeMessage(MessageBlock* m) {
  ServerBlock* owner = m->owner;
  if (m->info.replyEvent) CloseHandle(m->info.replyEvent);
  DeleteCriticalSection(&m->lock);
  HeapFree(GetProcessHeap(), 0, m);
  if (owner) ReleaseServer(owner);
}

}  // namespace

void AddServer(ServerBlock* s) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  t.servers.insert(s);
}

ServerBlock* AcquireServer(POU_SERVER_INFO server, bool allowClosed) {
  Table& t = Handles();
  {
    std::lock_guard g(t.lock);
    if (server && t.servers.count(server)) {
      ServerBlock* s = BlockOf(server);
      if (ServerIntact(s->info) && (allowClosed || !s->closed)) {
        ++s->refs;
        return s;
      }
    }
  }
  CouSetLastError(OU_ERR_INVALID_HANDLE);
  return nullptr;
}

void HoldServer(ServerBlock* s) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  ++s->refs;
}

void ReleaseServer(ServerBlock* s) {
  Table& t = Handles();
  {
    std::lock_guard g(t.lock);
    if (--s->refs > 0) return;
    t.servers.erase(s);
  }
  FreeServer(s);
}

bool MarkClosed(ServerBlock* s) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  if (s->closed) return false;
  s->closed = true;
  return true;
}

void AddMessage(MessageBlock* m) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  t.messages.insert(m);
}

MessageBlock* AcquireMessage(ServerBlock* owner, POU_MESSAGE_INFO message) {
  Table& t = Handles();
  {
    std::lock_guard g(t.lock);
    if (message && t.messages.count(message)) {
      MessageBlock* m = BlockOf(message);
      if (MessageIntact(m->info) && m->owner == owner) {
        ++m->refs;
        return m;
      }
    }
  }
  CouSetLastError(OU_ERR_INVALID_MESSAGE);
  return nullptr;
}

void HoldMessage(MessageBlock* m) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  ++m->refs;
}

void ReleaseMessage(MessageBlock* m) {
  Table& t = Handles();
  {
    std::lock_guard g(t.lock);
    if (--m->refs > 0) return;
    t.messages.erase(m);
  }
  FreeMessage(m);
}

bool WithdrawMessage(MessageBlock* m) {
  Table& t = Handles();
  std::lock_guard g(t.lock);
  return t.messages.erase(m) != 0;
}

bool Enter() {
  if (!CouInitLibrary()) return false;
  CouSetLastError(OU_ERR_UNKNOWN);
  return true;
}

}  // namespace ou::server
