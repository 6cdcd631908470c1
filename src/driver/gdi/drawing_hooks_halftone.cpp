#include "driver/gdi/drawing_hooks_halftone.h"

#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <utility>

#include "common/scoped_handles.h"

namespace {

// The scratch bitmap, locked for the call's life (the lock goes before the bitmap).
class Scratch {
 public:
  Scratch(LONG w, LONG h, HDEV hdev)
      : bitmap_(reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, (w + 7) / 8, BMF_1BPP, BMF_TOPDOWN, nullptr))) {
    if (bitmap_ && EngAssociateSurface(bitmap_.get(), hdev, 0)) lock_.reset(EngLockSurface(bitmap_.get()));
  }
  SURFOBJ* get() const { return lock_.get(); }

 private:
  ScopedSurface bitmap_;
  ScopedSurfaceLock lock_;
};

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// The part of the destination rectangle on the surface; empty when none is.
RECTL OnSurface(const RECTL& ordered, const SURFOBJ& dest) {
  return {std::max(ordered.left, LONG{0}), std::max(ordered.top, LONG{0}), std::min(ordered.right, dest.sizlBitmap.cx),
          std::min(ordered.bottom, dest.sizlBitmap.cy)};
}

// Where the whole (unmirrored) destination lies on a scratch bitmap that holds only `shown`. A mirrored
// destination shows the mirror image of that part, so the scratch takes the part across from it.
RECTL ScratchPlacement(const RECTL& dest, const RECTL& ordered, const RECTL& shown) {
  LONG x = dest.right < dest.left ? ordered.left + ordered.right - shown.right : shown.left;
  LONG y = dest.bottom < dest.top ? ordered.top + ordered.bottom - shown.bottom : shown.top;
  return {ordered.left - x, ordered.top - y, ordered.right - x, ordered.bottom - y};
}

}  // namespace

bool HalftoneInTwoSteps(const TwoStepBlt& b) {
  if (!b.destRect || !b.dest) return false;
  const RECTL& dest = *b.destRect;
  RECTL ordered = Ordered(dest), shown = OnSurface(ordered, *b.dest);
  // Nothing of it reaches the surface: nothing to draw.
  if (shown.right <= shown.left || shown.bottom <= shown.top) return true;
  LONG w = shown.right - shown.left, h = shown.bottom - shown.top;
  Scratch scratch(w, h, b.dest->hdev);
  if (!scratch.get()) return false;
  RECTL placed = ScratchPlacement(dest, ordered, shown), whole{0, 0, w, h};
  if (!EngStretchBlt(scratch.get(), b.src, b.mask, nullptr, b.xlate, b.colorAdjust, b.htOrigin, &placed, b.srcRect,
                     b.maskPoint, HALFTONE))
    return false;
  RECTL target = shown;
  if (dest.right < dest.left) std::swap(target.left, target.right);
  if (dest.bottom < dest.top) std::swap(target.top, target.bottom);
  return EngStretchBltROP(b.dest, scratch.get(), b.mask, b.clip, nullptr, b.colorAdjust, b.htOrigin, &target, &whole,
                          b.maskPoint, HALFTONE, b.brush, b.rop) != FALSE;
}
