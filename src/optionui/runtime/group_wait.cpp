// A wait on more handles than the system's 64: the handles are split into groups of 63, each waited on
// by a helper thread; without wait-all every group also waits on one shared event, which ends the
// other groups as soon as one of them has its answer.
#include <memory>
#include <new>
#include <vector>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_core.h"

namespace {

constexpr DWORD kGroupSize = MAXIMUM_WAIT_OBJECTS - 1;
constexpr DWORD kMaxHandles = MAXIMUM_WAIT_OBJECTS * kGroupSize;  // one helper thread per group, 64 threads

struct Group {
  std::vector<HANDLE> handles;  // without wait-all: the shared event first
  BOOL waitAll = FALSE;
  DWORD milliseconds = 0;
  bool cancelled = false;  // set when the helpers could not all start
  DWORD result = WAIT_FAILED;
};

DWORD WINAPI GroupThread(LPVOID param) {
  auto* g = static_cast<Group*>(param);
  if (!g->cancelled)
    g->result = WaitForMultipleObjects(static_cast<DWORD>(g->handles.size()), g->handles.data(), g->waitAll,
                                       g->milliseconds);
  return 0;
}

std::vector<Group> SplitGroups(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, HANDLE shared) {
  std::vector<Group> groups((count + kGroupSize - 1) / kGroupSize);
  for (DWORD i = 0; i < groups.size(); ++i) {
    Group& g = groups[i];
    g.waitAll = waitAll;
    g.milliseconds = ms;
    if (!waitAll) g.handles.push_back(shared);
    DWORD first = i * kGroupSize, end = std::min(count, first + kGroupSize);
    g.handles.insert(g.handles.end(), handles + first, handles + end);
  }
  return groups;
}

// Starts every helper suspended, so a failed start can let the others end at once.
bool StartHelpers(std::vector<Group>& groups, std::vector<HANDLE>& threads) {
  for (Group& g : groups) {
    HANDLE t = CreateThread(nullptr, 0, GroupThread, &g, CREATE_SUSPENDED, nullptr);
    if (!t) break;
    threads.push_back(t);
  }
  bool all = threads.size() == groups.size();
  for (Group& g : groups) g.cancelled = !all;
  for (HANDLE t : threads) ResumeThread(t);
  return all;
}

bool AnyResult(const std::vector<Group>& groups, DWORD result) {
  for (const Group& g : groups)
    if (g.result == result) return true;
  return false;
}

DWORD CombineAll(const std::vector<Group>& groups) {
  if (AnyResult(groups, WAIT_FAILED)) return WAIT_FAILED;
  if (AnyResult(groups, WAIT_TIMEOUT)) return WAIT_TIMEOUT;
  DWORD abandoned = WAIT_OBJECT_0;
  for (DWORD i = 0; i < groups.size(); ++i) {
    DWORD r = groups[i].result;
    // The index is reported across groups, as the caller numbered the handles.
    if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + kGroupSize) abandoned = r + i * kGroupSize;
  }
  return abandoned;
}

DWORD CombineAny(const std::vector<Group>& groups) {
  if (AnyResult(groups, WAIT_FAILED)) return WAIT_FAILED;
  for (DWORD i = 0; i < groups.size(); ++i) {
    DWORD r = groups[i].result, own = static_cast<DWORD>(groups[i].handles.size());
    // Index 0 is the shared event: that group only ended because another one had its answer.
    if (r > WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + own) return r - 1 + i * kGroupSize;
    if (r > WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + own) return r - 1 + i * kGroupSize;
  }
  return WAIT_TIMEOUT;
}

DWORD WaitGroups(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD ms, HANDLE shared) {
  std::vector<Group> groups = SplitGroups(count, handles, waitAll, ms, shared);
  std::vector<HANDLE> threads;
  std::vector<ScopedHandle> owned;  // each helper's handle, closed once every helper has ended
  threads.reserve(groups.size());
  owned.reserve(groups.size());
  bool started = StartHelpers(groups, threads);
  for (HANDLE t : threads) owned.emplace_back(t);
  DWORD n = static_cast<DWORD>(threads.size());
  if (started && !waitAll) {
    WaitForMultipleObjects(n, threads.data(), FALSE, INFINITE);
    SetEvent(shared);
  }
  if (n) WaitForMultipleObjects(n, threads.data(), TRUE, INFINITE);
  if (!started) return WAIT_FAILED;
  return waitAll ? CombineAll(groups) : CombineAny(groups);
}

}  // namespace

DLLEXPORT DWORD WINAPI CouWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                                 DWORD milliseconds) {
  if (count <= MAXIMUM_WAIT_OBJECTS) return WaitForMultipleObjects(count, handles, waitAll, milliseconds);
  if (count > kMaxHandles || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  ScopedHandle shared;
  if (!waitAll) {
    shared.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!shared) return WAIT_FAILED;
  }
  try {
    return WaitGroups(count, handles, waitAll, milliseconds, shared.get());
  } catch (const std::bad_alloc&) {
    return WAIT_FAILED;
  }
}
