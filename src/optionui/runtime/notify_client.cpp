// The process-wide registry of notification clients. Nothing registers here, but the registry keeps
// its lock and its map so that the handles it is asked about are answered for.
#include "optionui/runtime/notify_client.h"

#include <deque>
#include <map>
#include <new>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

struct COUPM_NotifyClient::Record {
  struct Entry {
    ULONGLONG value;
    DWORD extra;
  };
  struct Client {
    DWORD value = 0;
    ScopedHandle event;
    std::deque<Entry> queue;
  };
  CRITICAL_SECTION lock;
  std::map<HANDLE, Client> clients;

  Record() { InitializeCriticalSection(&lock); }
  ~Record() { DeleteCriticalSection(&lock); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
};

COUPM_NotifyClient* COUPM_NotifyClient::sm_pThis = nullptr;

namespace {

using Locked = ScopedCriticalSection;

}  // namespace

COUPM_NotifyClient::COUPM_NotifyClient() : record_(new (std::nothrow) Record) {}

COUPM_NotifyClient::~COUPM_NotifyClient() { delete record_; }

// Refused: the target keeps its own record, so no two objects release the same one.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, so nothing to guard
COUPM_NotifyClient& COUPM_NotifyClient::operator=(const COUPM_NotifyClient&) {
  return *this;
}

BOOL COUPM_NotifyClient::Initialize() {
  if (sm_pThis) return TRUE;
  auto* instance = new (std::nothrow) COUPM_NotifyClient;
  if (!instance || !instance->record_) {
    delete instance;
    return FALSE;
  }
  sm_pThis = instance;
  return TRUE;
}

void COUPM_NotifyClient::Destroy() {
  delete sm_pThis;
  sm_pThis = nullptr;
}

HANDLE COUPM_NotifyClient::Register(LPCWSTR name, DWORD, BOOL) {
  ScopedHandle event(CouCreatePublicAccessibleEvent(TRUE, FALSE, name));
  if (!event) {
    CouSetLastError(OU_ERR_CREATE);
    return nullptr;
  }
  event.reset();
  CouSetLastError(OU_ERR_PM_NOT_SUPPORTED);
  return nullptr;
}

BOOL COUPM_NotifyClient::Unregister(HANDLE client) {
  Record* r = sm_pThis ? sm_pThis->record_ : nullptr;
  if (r && client) {
    Locked held(r->lock);
    if (r->clients.erase(client)) return TRUE;
  }
  CouSetLastError(OU_ERR_PM_NO_CLIENT);
  return FALSE;
}

BOOL COUPM_NotifyClient::GetEventInfo(HANDLE client, LPDWORD value, LPDWORD high, LPDWORD extra) {
  Record* r = sm_pThis ? sm_pThis->record_ : nullptr;
  if (!r || !client) {
    CouSetLastError(OU_ERR_PM_NO_CLIENT);
    return FALSE;
  }
  Locked held(r->lock);
  auto it = r->clients.find(client);
  if (it == r->clients.end()) {
    CouSetLastError(OU_ERR_PM_NO_CLIENT);
    return FALSE;
  }
  Record::Client& c = it->second;
  if (c.queue.empty()) {
    ResetEvent(c.event.get());
    CouSetLastError(OU_ERR_PM_NO_EVENT);
    return FALSE;
  }
  Record::Entry e = c.queue.front();
  c.queue.pop_front();
  if (value) *value = c.value & static_cast<DWORD>(e.value);
  if (high) *high = static_cast<DWORD>(e.value >> 32);
  if (extra) *extra = e.extra;
  return TRUE;
}
