#include "gdi/clip_region.h"

#include <algorithm>
#include <utility>

namespace winplat::gdi {
namespace {

using Spans = std::vector<std::pair<LONG, LONG>>;

Spans spans_at(const std::vector<RECTL>& rects, LONG y0, LONG y1) {
  Spans raw;
  for (const auto& r : rects)
    if (r.top <= y0 && r.bottom >= y1) raw.emplace_back(r.left, r.right);
  std::sort(raw.begin(), raw.end());
  Spans merged;
  for (const auto& s : raw) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

// Bands as index ranges [first, last) of rectangles sharing top and bottom.
std::vector<std::pair<size_t, size_t>> bands_of(const std::vector<RECTL>& banded) {
  std::vector<std::pair<size_t, size_t>> bands;
  for (size_t i = 0; i < banded.size(); ++i) {
    if (bands.empty() || banded[i].top != banded[bands.back().first].top) bands.emplace_back(i, i);
    bands.back().second = i + 1;
  }
  return bands;
}

}  // namespace

std::vector<RECTL> normalise_region(const std::vector<RECTL>& rects) {
  std::vector<RECTL> live;
  std::vector<LONG> ys;
  for (const auto& r : rects) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    live.push_back(r);
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<RECTL> out;
  Spans previous;
  size_t previous_first = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    Spans spans = spans_at(live, ys[i], ys[i + 1]);
    bool joins = !spans.empty() && spans == previous && !out.empty() && out.back().bottom == ys[i];
    if (joins) {
      for (size_t k = previous_first; k < out.size(); ++k) out[k].bottom = ys[i + 1];
      continue;
    }
    previous_first = out.size();
    for (const auto& s : spans) out.push_back(RECTL{s.first, ys[i], s.second, ys[i + 1]});
    previous = std::move(spans);
  }
  return out;
}

std::vector<RECTL> in_direction(const std::vector<RECTL>& banded, ULONG direction) {
  if (direction == CD_ANY || direction == CD_RIGHTDOWN) return banded;
  auto bands = bands_of(banded);
  if (direction & CD_UPWARDS) std::reverse(bands.begin(), bands.end());
  std::vector<RECTL> out;
  for (auto [first, last] : bands) {
    size_t start = out.size();
    out.insert(out.end(), banded.begin() + ptrdiff_t(first), banded.begin() + ptrdiff_t(last));
    if (direction & CD_LEFTWARDS) std::reverse(out.begin() + ptrdiff_t(start), out.end());
  }
  return out;
}

}  // namespace winplat::gdi
