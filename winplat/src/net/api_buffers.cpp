#include "net/api_buffers.h"

#include <winplat/ui_agent_control.h>

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace winplat::net {
namespace {

struct Family {
  std::mutex lock;
  std::unordered_set<void*> live;
};

Family& family_of(BufferFamily f) {
  static auto* families = new Family[2];
  return families[f == BufferFamily::kWts ? 0 : 1];
}

}  // namespace

void* buffer_alloc(BufferFamily family, size_t bytes) {
  void* block = std::calloc(1, bytes ? bytes : 1);
  if (!block) return nullptr;
  auto& f = family_of(family);
  std::lock_guard guard(f.lock);
  try {
    f.live.insert(block);
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  return block;
}

bool buffer_free(BufferFamily family, void* block) {
  auto& f = family_of(family);
  {
    std::lock_guard guard(f.lock);
    if (f.live.erase(block) == 0) return false;
  }
  std::free(block);
  return true;
}

size_t live_buffers(BufferFamily family) {
  auto& f = family_of(family);
  std::lock_guard guard(f.lock);
  return f.live.size();
}

}  // namespace winplat::net

namespace winplat {

size_t LiveWtsBuffers() { return net::live_buffers(net::BufferFamily::kWts); }
size_t LiveNetApiBuffers() { return net::live_buffers(net::BufferFamily::kNetApi); }

}  // namespace winplat
