#include "gdi/engine_pixels.h"

#include <algorithm>

#include "gdi/bitmap_format.h"
#include "gdi/engine_objects.h"

namespace winplat::engine {

std::optional<Pixels> Pixels::Of(const SURFOBJ* so) {
  if (!so || !so->pvScan0 || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return std::nullopt;
  unsigned bpp = gdi::bits_per_pixel(so->iBitmapFormat);
  if (!bpp) return std::nullopt;
  return Pixels{static_cast<uint8_t*>(so->pvScan0), so->lDelta, so->iBitmapFormat, bpp, so->sizlBitmap};
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
  return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

RECTL Ordered(const RECTL& r) {
  return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom)};
}

void Touch(SURFOBJ* so) {
  if (so && gdi::surface_of(so)) so->iUniq = gdi::next_uniq();
}

}  // namespace winplat::engine
