#include "base/api_edge.h"
#include "modules/dll_notify.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>

#include "base/thread_hooks.h"
#include "modules/modules_state.h"

namespace winplat::modules {
namespace {

BOOL call_entry(Module& m, DWORD reason, void* reserved) {
  if (!m.entry) return TRUE;
  try {
    return m.entry(m.hmodule(), reason, reserved);
  } catch (...) {
    edge::rethrow_forced_unwind();
    return FALSE;
  }
}

// Runs at exit() for one module (identified by its load order, as the record may be gone by then).
// Registered after the module's own constructors ran, so it runs before its static destructors.
void detach_at_exit(void* order_arg) {
  std::lock_guard guard(loader_lock());
  state().exiting = true;
  auto order = reinterpret_cast<uintptr_t>(order_arg);
  for (Module* m : modules_in_order()) {
    if (m->order != order || !m->attached) continue;
    m->attached = false;
    call_entry(*m, DLL_PROCESS_DETACH, reinterpret_cast<void*>(1));
  }
}

void thread_notify(bool starting) {
  std::lock_guard guard(loader_lock());
  if (state().exiting) return;
  auto list = modules_in_order();
  if (!starting) std::reverse(list.begin(), list.end());
  for (Module* m : list)
    if (m->attached && m->thread_calls && m->entry)
      call_entry(*m, starting ? DLL_THREAD_ATTACH : DLL_THREAD_DETACH, nullptr);
}

const bool g_thread_hook = (add_thread_hook(&thread_notify), true);

}  // namespace

bool attach(Module& m, bool static_load) {
  (void)g_thread_hook;
  if (m.attached) return true;
  if (!call_entry(m, DLL_PROCESS_ATTACH, static_load ? reinterpret_cast<void*>(1) : nullptr)) return false;
  m.attached = true;
  if (m.entry) abi::__cxa_atexit(&detach_at_exit, reinterpret_cast<void*>(static_cast<uintptr_t>(m.order)), nullptr);
  return true;
}

void detach(Module& m) {
  if (!m.attached) return;
  m.attached = false;
  call_entry(m, DLL_PROCESS_DETACH, nullptr);
}

void attach_startup_images() {
  discover_images();
  auto list = modules_in_order();
  // The dynamic linker lists a library before the ones it needs; attach in the opposite order.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Module* m = *it;
    if (m->pinned && m->kind == Kind::kImage && !m->attached) attach(*m, true);
  }
}

}  // namespace winplat::modules
