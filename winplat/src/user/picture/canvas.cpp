// Drawing into the picture's pixels.
#include "user/picture/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace winplat::picture {

Canvas::Canvas(int width, int height, Colour background)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), clip_{0, 0, width_, height_},
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), background) {}

Colour Canvas::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Canvas::put(int x, int y, Colour c) {
  if (x < clip_.left || y < clip_.top || x >= clip_.right || y >= clip_.bottom) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

void Canvas::blend(int x, int y, Colour c, int coverage) {
  if (coverage <= 0) return;
  if (coverage >= 255) return put(x, y, c);
  Colour under = at(x, y);
  Colour out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int a = static_cast<int>((c >> shift) & 0xFF), b = static_cast<int>((under >> shift) & 0xFF);
    out |= static_cast<Colour>((a * coverage + b * (255 - coverage)) / 255) << shift;
  }
  put(x, y, out);
}

void Canvas::fill(const RECT& r, Colour c) {
  for (LONG y = std::max(r.top, clip_.top); y < std::min(r.bottom, clip_.bottom); ++y)
    for (LONG x = std::max(r.left, clip_.left); x < std::min(r.right, clip_.right); ++x) put(x, y, c);
}

void Canvas::frame(const RECT& r, Colour c) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
  fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
  fill(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
  fill(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

void Canvas::edge(const RECT& r, bool sunken) {
  Colour light = kWhite, dark = sunken ? kShadow : kDark;
  Colour top_left = sunken ? dark : light, bottom_right = sunken ? light : dark;
  fill(RECT{r.left, r.top, r.right, r.top + 1}, top_left);
  fill(RECT{r.left, r.top, r.left + 1, r.bottom}, top_left);
  fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  fill(RECT{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (inner.right - inner.left > 1 && inner.bottom - inner.top > 1) {
    fill(RECT{inner.left, inner.top, inner.right, inner.top + 1}, sunken ? kDark : kFace);
    fill(RECT{inner.left, inner.top, inner.left + 1, inner.bottom}, sunken ? kDark : kFace);
    fill(RECT{inner.left, inner.bottom - 1, inner.right, inner.bottom}, sunken ? kFace : kShadow);
    fill(RECT{inner.right - 1, inner.top, inner.right, inner.bottom}, sunken ? kFace : kShadow);
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, Colour c) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    put(x0, y0, c);
    if (x0 == x1 && y0 == y1) return;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void Canvas::set_clip(const RECT& r) {
  clip_ = RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width_),
               std::min<LONG>(r.bottom, height_)};
}

}  // namespace winplat::picture
