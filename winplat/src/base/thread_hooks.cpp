#include "base/thread_hooks.h"

#include <mutex>
#include <vector>

namespace winplat {
namespace {
std::mutex g_lock;
std::vector<ThreadHook>& hooks() {
  static auto* v = new std::vector<ThreadHook>;
  return *v;
}
}  // namespace

void add_thread_hook(ThreadHook hook) {
  std::lock_guard guard(g_lock);
  hooks().push_back(hook);
}

void run_thread_hooks(bool attach) {
  std::vector<ThreadHook> copy;
  {
    std::lock_guard guard(g_lock);
    copy = hooks();
  }
  for (auto hook : copy) hook(attach);
}

}  // namespace winplat
