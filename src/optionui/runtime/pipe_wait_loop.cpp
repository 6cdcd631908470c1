// The listener's loop: one wait on the stop event, the waiting instances and the running workers;
// a connected instance goes to a new worker (unless its client process holds its share already), an
// ended worker frees its slot, and instances are made again so that every free worker slot has a
// client waiting for it.
#include <algorithm>

#include "common/scoped_handles.h"
#include "optionui/runtime/pipe_internal.h"

namespace {

using namespace ou::pipe;

// What each entry of the wait list stands for.
struct WaitEntry {
  enum Kind { kStop, kInstance, kWorker } kind;
  DWORD index;
};

DWORD BuildWaitList(POU_PIPE_LISTENER_INFO l, WaitEntry* entries) {
  DWORD n = 0;
  l->waitList[n] = l->stopEvent;
  entries[n++] = {WaitEntry::kStop, 0};
  for (DWORD i = 0; i < l->instanceCount && n <= l->workerCount; ++i) {
    if (!InstanceLive(l->instances[i])) continue;
    l->waitList[n] = l->instances[i].event;
    entries[n++] = {WaitEntry::kInstance, i};
  }
  for (DWORD i = 0; i < l->workerCount && n <= l->workerCount; ++i) {
    if (!l->workers[i]) continue;
    l->waitList[n] = l->workers[i];
    entries[n++] = {WaitEntry::kWorker, i};
  }
  return n;
}

bool Fail(DWORD code) {
  CouSetLastError(code);
  return false;
}

// The client's process, when the pipe knows it, may hold only its share of the workers.
bool OverShare(POU_PIPE_LISTENER_INFO l, const OU_PIPE_INSTANCE& instance, DWORD& peer) {
  ULONG pid = 0;
  peer = GetNamedPipeClientProcessId(instance.pipe, &pid) ? pid : 0;
  if (peer == 0) return false;
  DWORD held = 0;
  for (DWORD i = 0; i < l->workerCount; ++i)
    if (l->workers[i] && l->workerPeers[i] == peer) ++held;
  return held >= OU_PIPE_CONNECTIONS_PER_PEER;
}

// Moves the connected instance to a worker thread of its own.
bool StartWorker(POU_PIPE_LISTENER_INFO l, DWORD index) {
  OU_PIPE_INSTANCE& slot = l->instances[index];
  DWORD peer = 0;
  if (OverShare(l, slot, peer)) {
    CloseInstance(slot, false);
    return true;
  }
  HeapBlock<Connection> c = AllocHeapBlock<Connection>(sizeof(Connection));
  if (!c) return Fail(OU_ERR_NO_MEMORY);
  c->listener = l;
  c->instance = slot;
  ClearInstance(slot);
  ScopedHandle thread(CreateThread(nullptr, 0, WorkerThread, c.get(), 0, nullptr));
  if (!thread) {
    CloseInstance(c->instance);
    return Fail(OU_ERR_CREATE);
  }
  c.release();  // the worker frees its connection
  HANDLE* free = std::find(l->workers, l->workers + l->workerCount, nullptr);
  if (free == l->workers + l->workerCount) return Fail(OU_ERR_UNKNOWN);
  *free = thread.release();
  l->workerPeers[free - l->workers] = peer;
  ++l->runningWorkers;
  return true;
}

bool ReapWorker(POU_PIPE_LISTENER_INFO l, DWORD slot) {
  DWORD code = 0;
  bool ok = GetExitCodeThread(l->workers[slot], &code) && CloseHandle(l->workers[slot]);
  l->workers[slot] = nullptr;
  l->workerPeers[slot] = 0;
  --l->runningWorkers;
  return ok || Fail(OU_ERR_IO);
}

bool Refill(POU_PIPE_LISTENER_INFO l) {
  DWORD wanted = std::min(l->instanceCount, l->workerCount - l->runningWorkers);
  DWORD live = static_cast<DWORD>(std::count_if(l->instances, l->instances + l->instanceCount, InstanceLive));
  for (DWORD i = 0; i < l->instanceCount && live < wanted; ++i) {
    if (InstanceLive(l->instances[i])) continue;
    if (!CreateInstance(l, l->instances[i])) return false;
    ++live;
  }
  return true;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouPipeListenerWaitProc(POU_PIPE_LISTENER_INFO listener) {
  if (!listener) return Fail(OU_ERR_UNKNOWN);
  WaitEntry entries[1 + OU_PIPE_MAX_WORKERS];
  for (;;) {
    DWORD n = BuildWaitList(listener, entries);
    DWORD r = WaitForMultipleObjects(n, listener->waitList, FALSE, INFINITE);
    if (r >= WAIT_OBJECT_0 + n) return Fail(OU_ERR_IO);
    const WaitEntry& hit = entries[r - WAIT_OBJECT_0];
    if (hit.kind == WaitEntry::kStop) return TRUE;
    bool ok = hit.kind == WaitEntry::kInstance ? StartWorker(listener, hit.index) : ReapWorker(listener, hit.index);
    if (!ok || !Refill(listener)) return FALSE;
  }
}
