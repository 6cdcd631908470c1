// Cosmetic line rasterising and styling.
#include "gdi/engine_line.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace winplat::engine {
namespace {

int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Joins pixels into runs: a pixel next to the current rectangle along its one-pixel side extends it.
class Runs {
 public:
  explicit Runs(std::vector<RECTL>& out) : out_(out) {}
  ~Runs() { flush(); }
  void pixel(LONG x, LONG y) {
    if (open_ && extends(x, y)) return;
    flush();
    cur_ = RECTL{x, y, x + 1, y + 1};
    open_ = true;
  }
  void flush() {
    if (open_) out_.push_back(cur_);
    open_ = false;
  }

 private:
  bool extends(LONG x, LONG y) {
    bool row = cur_.bottom - cur_.top == 1 && y == cur_.top;
    bool col = cur_.right - cur_.left == 1 && x == cur_.left;
    if (row && x == cur_.right) return ++cur_.right, true;
    if (row && x == cur_.left - 1) return --cur_.left, true;
    if (col && y == cur_.bottom) return ++cur_.bottom, true;
    if (col && y == cur_.top - 1) return --cur_.top, true;
    return false;
  }
  std::vector<RECTL>& out_;
  RECTL cur_{};
  bool open_ = false;
};

LONG round_fix(FIX v) { return FXTOLROUND(v); }

}  // namespace

LineStyle LineStyle::From(const LINEATTRS* la) {
  LineStyle s;
  if (!la) return s;
  if (la->fl & LA_ALTERNATE) {
    s.lengths = {1, 1};
  } else if ((la->fl & LA_STYLED) && la->pstyle && la->cstyle) {
    for (ULONG i = 0; i < la->cstyle; ++i) s.lengths.push_back(ULONG(std::max<LONG>(la->pstyle[i].l, 0)));
    if (std::accumulate(s.lengths.begin(), s.lengths.end(), uint64_t(0)) == 0) s.lengths.clear();
  }
  s.start_gap = (la->fl & LA_STARTGAP) != 0;
  s.start = s.position = ULONG(la->elStyleState.l);
  return s;
}

bool LineStyle::on_at(ULONG pos) const {
  if (lengths.empty()) return true;
  uint64_t period = std::accumulate(lengths.begin(), lengths.end(), uint64_t(0));
  size_t count = lengths.size();
  if (count % 2) period *= 2;  // odd patterns repeat with dashes and gaps exchanged
  uint64_t at = pos % period;
  for (size_t i = 0;; ++i) {
    ULONG len = lengths[i % count];
    if (at < len) return (i % 2 == 0) != start_gap;
    at -= len;
  }
}

// The steps [first, last) of a run from `start` in direction `dir` whose major coordinate lies in [lo, hi).
static void steps_within(int64_t start, int64_t dir, int64_t steps, int64_t lo, int64_t hi, int64_t& first,
                         int64_t& last) {
  int64_t a = dir > 0 ? lo - start : start - (hi - 1), b = dir > 0 ? hi - start : start - lo + 1;
  first = std::clamp<int64_t>(a, 0, steps);
  last = std::clamp<int64_t>(b, first, steps);
}

void CosmeticLine(LONG x1, LONG y1, LONG x2, LONG y2, LineStyle* style, const RECTL& limit, std::vector<RECTL>& out) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  bool x_major = std::llabs(dx) >= std::llabs(dy);
  int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int64_t steps = std::llabs(major), dir = major < 0 ? -1 : 1, first = 0, last = 0;
  if (x_major)
    steps_within(x1, dir, steps, limit.left, limit.right, first, last);
  else
    steps_within(y1, dir, steps, limit.top, limit.bottom, first, last);
  ULONG base = style ? style->position : 0;
  Runs runs(out);
  for (int64_t i = first; i < last; ++i) {
    // Nearest pixel to i * minor / steps, a tie rounding down.
    int64_t m = ceil_div(2 * i * minor - steps, 2 * steps);
    LONG x = LONG(x_major ? x1 + dir * i : x1 + m);
    LONG y = LONG(x_major ? y1 + m : y1 + dir * i);
    if (!style || style->on_at(ULONG(base + i)))
      runs.pixel(x, y);
    else
      runs.flush();
  }
  if (style) style->position = ULONG(base + steps);
}

std::vector<RECTL> StrokeCosmetic(const std::vector<Polyline>& figures, LineStyle style, const RECTL& limit) {
  std::vector<RECTL> out;
  for (const auto& f : figures) {
    style.position = style.start;  // every engine figure begins with PD_RESETSTYLE
    auto segment = [&](POINTFIX a, POINTFIX b) {
      CosmeticLine(round_fix(a.x), round_fix(a.y), round_fix(b.x), round_fix(b.y), &style, limit, out);
    };
    for (size_t i = 1; i < f.points.size(); ++i) segment(f.points[i - 1], f.points[i]);
    if (f.closed && f.points.size() > 1) segment(f.points.back(), f.points.front());
  }
  return out;
}

}  // namespace winplat::engine
