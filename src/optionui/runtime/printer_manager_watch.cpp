// The watch thread: one wait on the stop event, the server's notifier and each printer's notifier,
// then the change that woke it, pass after pass until the stop event ends it. Past 62 printers the
// wait takes them in groups, so every printer is watched.
#include <vector>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/printer_manager_record.h"

using ou::pm::Locked;
using ou::pm::PrinterPair;

namespace {

constexpr DWORD kRetryAfterFailedWaitMs = 100;

struct WaitList {
  std::vector<HANDLE> handles;  // the stop event, the server's notifier when there is one, the printers'
  std::vector<DWORD> ids;       // beside each handle: its printer id, 0 for the first ones
  size_t firstPrinter = 0;
};

WaitList BuildWaitList(COUPM_PrinterManager::Record& r) {
  WaitList list;
  Locked held(r.lock);
  list.handles.push_back(r.stopEvent.get());
  if (r.server) list.handles.push_back(static_cast<HANDLE>(*r.server));
  list.firstPrinter = list.handles.size();
  list.ids.assign(list.handles.size(), 0);
  for (auto& [id, pair] : r.printers) {
    if (list.handles.size() >= OU_PM_MAX_WAIT_HANDLES) break;
    list.handles.push_back(static_cast<HANDLE>(*pair.notifier));
    list.ids.push_back(id);
  }
  return list;
}

void EndOfWatch(COUPM_PrinterManager::Record& r) {
  Locked held(r.lock);
  r.Notify(0, 0, OU_PM_EVENT_WATCH_ENDING);
}

// One pass; false when the watch is to end.
bool WatchPass(COUPM_PrinterManager::Record& r) {
  WaitList list = BuildWaitList(r);
  // Up to 62 printers this is one system wait; more are waited for in groups.
  DWORD rc = CouWaitForMultipleObjects(static_cast<DWORD>(list.handles.size()), list.handles.data(), FALSE, INFINITE);
  if (rc == WAIT_OBJECT_0) {
    EndOfWatch(r);
    return false;
  }
  if (rc >= WAIT_OBJECT_0 + list.handles.size()) {
    // The wait failed: look again shortly, still ending on the stop event.
    if (WaitForSingleObject(r.stopEvent.get(), kRetryAfterFailedWaitMs) != WAIT_OBJECT_0) return true;
    EndOfWatch(r);
    return false;
  }
  size_t index = rc - WAIT_OBJECT_0;
  PrinterPair removed;  // a deleted printer's objects, destroyed once the lock is left
  Locked held(r.lock);
  r.ProcessChange(index < list.firstPrinter ? 0 : list.ids[index], removed);
  return true;
}

}  // namespace

namespace ou::pm {

DWORD WINAPI WatchThread(LPVOID param) {
  auto& r = *static_cast<COUPM_PrinterManager::Record*>(param);
  try {
    while (WatchPass(r)) {
    }
  } catch (...) {  // out of memory: the watch ends
  }
  CouFreeTlsThread();
  return 0;
}

}  // namespace ou::pm

BOOL COUPM_PrinterManager::StartWatching(OU_PM_WATCH_CALLBACK callback, LPVOID value) {
  if (!record_ || !record_->stopEvent) return FALSE;
  Locked held(record_->lock);
  if (record_->thread) return FALSE;
  record_->callback = callback;
  record_->value = value;
  record_->thread.reset(CreateThread(nullptr, 0, ou::pm::WatchThread, record_, 0, nullptr));
  return record_->thread ? TRUE : FALSE;
}

BOOL COUPM_PrinterManager::EndWatching() {
  if (!record_) return FALSE;
  ScopedHandle thread;
  {
    Locked held(record_->lock);
    if (!record_->thread) return FALSE;
    thread = std::move(record_->thread);
    SetEvent(record_->stopEvent.get());
  }
  WaitForSingleObject(thread.get(), INFINITE);
  return TRUE;
}
