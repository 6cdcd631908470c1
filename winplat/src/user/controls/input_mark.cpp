// The tokens of input marks that reached a control, kept until asked for (the last few only).
#include <winplat/ui_robot_control.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "base/api_edge.h"
#include "user/controls/control_base.h"

namespace winplat::user::controls {
namespace {

constexpr size_t kKept = 256;

struct Marks {
  std::mutex lock;
  std::deque<LPARAM> seen;
};

Marks& marks() {
  static auto* m = new Marks;
  return *m;
}

}  // namespace

void note_input_mark(LPARAM token) {
  auto& m = marks();
  std::lock_guard guard(m.lock);
  if (m.seen.size() == kKept) m.seen.pop_front();
  m.seen.push_back(token);
}

}  // namespace winplat::user::controls

namespace winplat {

bool InputMarkSeen(LPARAM token) {
  return edge::always("InputMarkSeen", false, [&] {
    auto& m = user::controls::marks();
    std::lock_guard guard(m.lock);
    auto it = std::find(m.seen.begin(), m.seen.end(), token);
    if (it == m.seen.end()) return false;
    m.seen.erase(it);
    return true;
  });
}

}  // namespace winplat
