// The front's clip objects and their enumeration: CLIPOBJ_cEnumStart and CLIPOBJ_bEnum.
#include <winplat/gdi_control.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "base/api_edge.h"
#include "gdi/clip_region.h"
#include "gdi/engine_objects.h"

namespace winplat {

struct EngineClip::State {
  CLIPOBJ co{};
  std::vector<RECTL> rects;  // banded order
  std::vector<RECTL> enumeration;
  size_t next = 0;
};

namespace {

struct Registry {
  std::mutex lock;
  std::map<const CLIPOBJ*, EngineClip::State*> live;
};

Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

EngineClip::State* state_of(const CLIPOBJ* co) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.live.find(co);
  return it == r.live.end() ? nullptr : it->second;
}

EngineClip::State* make_state(BYTE complexity, const RECTL& bounds, std::vector<RECTL> rects) {
  auto* s = new EngineClip::State;
  s->co.iUniq = gdi::next_uniq();
  s->co.rclBounds = bounds;
  s->co.iDComplexity = complexity;
  s->co.iFComplexity = rects.size() <= 1 ? FC_RECT : rects.size() <= 4 ? FC_RECT4 : FC_COMPLEX;
  s->co.iMode = TC_RECTANGLES;
  s->rects = std::move(rects);
  s->enumeration = s->rects;
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.live[&s->co] = s;
  return s;
}

RECTL bounds_of(const std::vector<RECTL>& rects) {
  if (rects.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = rects.front();
  for (const auto& r : rects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

}  // namespace

EngineClip::EngineClip(State* state) : state_(state) {}
EngineClip::EngineClip(EngineClip&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

EngineClip::~EngineClip() {
  if (!state_) return;
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.live.erase(&state_->co);
  }
  delete state_;
}

EngineClip EngineClip::Trivial(const RECTL& bounds) { return EngineClip(make_state(DC_TRIVIAL, bounds, {bounds})); }
EngineClip EngineClip::Rect(const RECTL& rect) { return EngineClip(make_state(DC_RECT, rect, {rect})); }

EngineClip EngineClip::Region(const std::vector<RECTL>& rects) {
  auto banded = gdi::normalise_region(rects);
  BYTE complexity = banded.size() == 1 ? DC_RECT : DC_COMPLEX;
  RECTL bounds = bounds_of(banded);
  return EngineClip(make_state(complexity, bounds, std::move(banded)));
}

CLIPOBJ* EngineClip::get() { return &state_->co; }
const std::vector<RECTL>& EngineClip::rects() const { return state_->rects; }

}  // namespace winplat

using winplat::state_of;

ULONG WINAPI CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  return winplat::edge::always("CLIPOBJ_cEnumStart", {}, [&]() -> ULONG {
  (void)bAll;  // the whole region is always enumerated
  auto* s = state_of(pco);
  if (!s || iType != CT_RECTANGLES) return 0xFFFFFFFF;
  s->enumeration = winplat::gdi::in_direction(s->rects, iDirection);
  s->next = 0;
  ULONG count = ULONG(s->enumeration.size());
  return cLimit != 0 && count <= cLimit ? count : 0xFFFFFFFF;
  });
}

BOOL WINAPI CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  return winplat::edge::call("CLIPOBJ_bEnum", FALSE, [&]() -> BOOL {
  if (!pul || cj < sizeof(ULONG)) return FALSE;
  auto* out = reinterpret_cast<ENUMRECTS*>(pul);
  auto* s = state_of(pco);
  // A clip object the engine did not make has no rectangles to give; the count still says so.
  if (!s) {
    out->c = 0;
    return FALSE;
  }
  size_t room = (cj - sizeof(ULONG)) / sizeof(RECTL);
  size_t n = std::min(room, s->enumeration.size() - s->next);
  // The caller's buffer holds `room` rectangles past the count.
  if (n)
    std::memcpy(reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl), &s->enumeration[s->next], n * sizeof(RECTL));
  out->c = ULONG(n);
  s->next += n;
  return s->next < s->enumeration.size();
  });
}
