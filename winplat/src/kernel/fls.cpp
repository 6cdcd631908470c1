// Fiber-local storage (one fiber per thread here): slots with a callback that runs for each non-NULL
// value when the thread ends or the slot is freed.
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace winplat::kernel {

struct FlsBlock {
  std::vector<TlsCell> cells;
};

namespace {

constexpr DWORD kFlsSlots = 4080;
constexpr int kEndPasses = 4;  // callbacks that store new values get a few more rounds

struct FlsSlot {
  uint64_t generation = 0;  // 0: free
  PFLS_CALLBACK_FUNCTION callback = nullptr;
};

struct FlsState {
  std::mutex lock;
  std::vector<FlsSlot> slots = std::vector<FlsSlot>(kFlsSlots);
  uint64_t next_generation = 1;
  std::unordered_set<FlsBlock*> blocks;  // every thread's block, for FlsFree
};

FlsState& state() {
  static auto* s = new FlsState;
  return *s;
}

using Pending = std::vector<std::pair<PFLS_CALLBACK_FUNCTION, PVOID>>;

// Takes the value of slot `index` out of a block, with the slot's callback; state lock held.
void take_value(FlsState& s, FlsBlock& block, DWORD index, Pending& out) {
  if (index >= block.cells.size()) return;
  TlsCell& cell = block.cells[index];
  const FlsSlot& slot = s.slots[index];
  if (cell.value && cell.generation == slot.generation && slot.callback) out.emplace_back(slot.callback, cell.value);
  cell = {};
}

void run(const Pending& pending) {
  for (const auto& [callback, value] : pending) callback(value);
}

bool valid_index(const FlsState& s, DWORD index) { return index < kFlsSlots && s.slots[index].generation != 0; }

}  // namespace

void fls_thread_end(ThreadRecord& record) {
  auto& s = state();
  for (int pass = 0; pass < kEndPasses && record.fls; ++pass) {
    Pending pending;
    FlsBlock* block = std::exchange(record.fls, nullptr);
    {
      std::lock_guard guard(s.lock);
      s.blocks.erase(block);
      for (DWORD i = 0; i < block->cells.size(); ++i) take_value(s, *block, i, pending);
    }
    delete block;
    run(pending);
  }
}

}  // namespace winplat::kernel

namespace k = winplat::kernel;

WINBASEAPI DWORD WINAPI FlsAlloc(PFLS_CALLBACK_FUNCTION lpCallback) {
  return winplat::edge::call("FlsAlloc", FLS_OUT_OF_INDEXES, [&]() -> DWORD {
    auto& s = k::state();
    std::lock_guard guard(s.lock);
    for (DWORD i = 0; i < k::kFlsSlots; ++i) {
      if (s.slots[i].generation != 0) continue;
      s.slots[i] = {s.next_generation++, lpCallback};
      return i;
    }
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FLS_OUT_OF_INDEXES;
  });
}

WINBASEAPI PVOID WINAPI FlsGetValue(DWORD dwFlsIndex) {
  return winplat::edge::call("FlsGetValue", nullptr, [&]() -> PVOID {
  auto& s = k::state();
  const k::FlsBlock* block = k::current_thread().fls;
  std::lock_guard guard(s.lock);
  if (!k::valid_index(s, dwFlsIndex)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (!block || dwFlsIndex >= block->cells.size()) return nullptr;
  const k::TlsCell& cell = block->cells[dwFlsIndex];
  return cell.generation == s.slots[dwFlsIndex].generation ? cell.value : nullptr;
  });
}

WINBASEAPI BOOL WINAPI FlsSetValue(DWORD dwFlsIndex, PVOID lpFlsData) {
  return winplat::edge::call("FlsSetValue", FALSE, [&]() -> BOOL {
    auto& s = k::state();
    k::ThreadRecord& record = k::current_thread();
    std::lock_guard guard(s.lock);
    if (!k::valid_index(s, dwFlsIndex)) return k::fail(ERROR_INVALID_PARAMETER);
    if (!record.fls) {
      auto block = std::make_unique<k::FlsBlock>();
      s.blocks.insert(block.get());
      record.fls = block.release();
    }
    auto& cells = record.fls->cells;
    if (dwFlsIndex >= cells.size()) cells.resize(dwFlsIndex + 1);
    cells[dwFlsIndex] = {s.slots[dwFlsIndex].generation, lpFlsData};
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI FlsFree(DWORD dwFlsIndex) {
  return winplat::edge::call("FlsFree", FALSE, [&]() -> BOOL {
    auto& s = k::state();
    k::Pending pending;
    {
      std::lock_guard guard(s.lock);
      if (!k::valid_index(s, dwFlsIndex)) return k::fail(ERROR_INVALID_PARAMETER);
      for (k::FlsBlock* block : s.blocks) k::take_value(s, *block, dwFlsIndex, pending);
      s.slots[dwFlsIndex] = {};
    }
    k::run(pending);
    return TRUE;
  });
}
