/*
 * Counts the threads and callbacks working on a port record and decides who tears it down:
 * ClosePort when the count reaches zero in time, otherwise the last use to leave. One mutex per
 * record covers the count, the Closing mark, the port-job bit and the four names. MarkPortClosing
 * has to come before WaitPortIdleOrHandOver, because otherwise new uses could start during or
 * after the wait.
 */
#include "langmon/port_guard.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

struct LmPortGuard {
  std::mutex lock;
  std::condition_variable idle;
  int uses = 0;
  void (*teardown)(LM_PORT_RECORD*) = nullptr;  // set when ClosePort handed the record to its last use
};

LmPortGuard* CreatePortGuard() { return new (std::nothrow) LmPortGuard; }

void DestroyPortGuard(LmPortGuard* guard) { delete guard; }

bool EnterPortUse(LM_PORT_RECORD* record) {
  if (!record || !record->Guard) return false;
  std::lock_guard hold(record->Guard->lock);
  // Closing is tested under the lock that MarkPortClosing sets it under, so a use is either
  // counted before the mark or refused.
  if (record->Closing) return false;
  ++record->Guard->uses;
  return true;
}

void LeavePortUse(LM_PORT_RECORD* record) {
  void (*teardown)(LM_PORT_RECORD*) = nullptr;
  {
    std::lock_guard hold(record->Guard->lock);
    if (--record->Guard->uses == 0) {
      // The pointer is copied out here and called after the block, because the teardown frees the
      // record and must not run while its lock is held.
      teardown = record->Guard->teardown;
      record->Guard->idle.notify_all();
    }
  }
  if (teardown) teardown(record);
}

void MarkPortClosing(LM_PORT_RECORD* record) {
  std::lock_guard hold(record->Guard->lock);
  record->Closing = 1;
}

bool IsPortClosing(LM_PORT_RECORD* record) {
  std::lock_guard hold(record->Guard->lock);
  return record->Closing != 0;
}

bool WaitPortIdleOrHandOver(LM_PORT_RECORD* record, DWORD timeoutMs, void (*teardown)(LM_PORT_RECORD*)) {
  LmPortGuard* guard = record->Guard;
  std::unique_lock hold(guard->lock);
  // With no uses the predicate holds at once and nothing is waited for. On a time-out the lock is
  // held again, so the teardown is stored before a remaining use can count itself out.
  if (guard->idle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [guard] { return guard->uses == 0; }))
    return true;
  guard->teardown = teardown;
  return false;
}

bool TryTakePortJob(LM_PORT_RECORD* record) {
  std::lock_guard hold(record->Guard->lock);
  if (record->PortFlags & kPortJobOpen) return false;
  record->PortFlags |= kPortJobOpen;
  return true;
}

void ReleasePortJob(LM_PORT_RECORD* record) {
  std::lock_guard hold(record->Guard->lock);
  record->PortFlags &= ~kPortJobOpen;
}

bool HasPortJob(LM_PORT_RECORD* record) {
  std::lock_guard hold(record->Guard->lock);
  return (record->PortFlags & kPortJobOpen) != 0;
}

namespace {

WCHAR* NameField(LM_PORT_RECORD* record, PortNameField field) {
  switch (field) {
    case PortNameField::kServerName: return record->ServerName;
    case PortNameField::kDriverName: return record->DriverName;
    case PortNameField::kSpoolerServerName: return record->SpoolerServerName;
    case PortNameField::kSpoolerShortName: return record->SpoolerShortName;
  }
  // Reached only by a value outside the enum, which falls back to the server name.
  return record->ServerName;
}

}  // namespace

void SetPortName(LM_PORT_RECORD* record, PortNameField field, LPCWSTR value) {
  std::lock_guard hold(record->Guard->lock);
  WCHAR* target = NameField(record, field);
  if (value)
    lstrcpynW(target, value, kLmPathChars);
  else
    target[0] = 0;
}

LmPortNames ReadPortNames(LM_PORT_RECORD* record) {
  LmPortNames names{};
  // One hold covers all four copies, so SetPortName cannot change a name halfway through being
  // read.
  std::lock_guard hold(record->Guard->lock);
  lstrcpynW(names.ServerName, record->ServerName, kLmPathChars);
  lstrcpynW(names.DriverName, record->DriverName, kLmPathChars);
  lstrcpynW(names.SpoolerServerName, record->SpoolerServerName, kLmPathChars);
  lstrcpynW(names.SpoolerShortName, record->SpoolerShortName, kLmPathChars);
  return names;
}
