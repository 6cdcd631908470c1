#include "driver/gdi/drawing_hooks_halftone.h"

#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <utility>

namespace {

// The scratch bitmap, locked for the call's life.
class Scratch {
 public:
  Scratch(LONG w, LONG h, HDEV hdev) {
    bitmap_ = EngCreateBitmap(SIZEL{w, h}, (w + 7) / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
    if (!bitmap_) return;
    auto hsurf = reinterpret_cast<HSURF>(bitmap_);
    if (EngAssociateSurface(hsurf, hdev, 0)) so_ = EngLockSurface(hsurf);
  }
  ~Scratch() {
    if (so_) EngUnlockSurface(so_);
    if (bitmap_) EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  SURFOBJ* get() const { return so_; }

 private:
  HBITMAP bitmap_ = nullptr;
  SURFOBJ* so_ = nullptr;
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

BOOL HalftoneInTwoSteps(const TwoStepBlt& b) {
  if (!b.destRect || !b.dest) return FALSE;
  const RECTL& dest = *b.destRect;
  RECTL ordered = Ordered(dest), shown = OnSurface(ordered, *b.dest);
  // Nothing of it reaches the surface: nothing to draw.
  if (shown.right <= shown.left || shown.bottom <= shown.top) return TRUE;
  LONG w = shown.right - shown.left, h = shown.bottom - shown.top;
  Scratch scratch(w, h, b.dest->hdev);
  if (!scratch.get()) return FALSE;
  RECTL placed = ScratchPlacement(dest, ordered, shown), whole{0, 0, w, h};
  if (!EngStretchBlt(scratch.get(), b.src, b.mask, nullptr, b.xlate, b.colorAdjust, b.htOrigin, &placed, b.srcRect,
                     b.maskPoint, HALFTONE))
    return FALSE;
  RECTL target = shown;
  if (dest.right < dest.left) std::swap(target.left, target.right);
  if (dest.bottom < dest.top) std::swap(target.top, target.bottom);
  return EngStretchBltROP(b.dest, scratch.get(), b.mask, b.clip, nullptr, b.colorAdjust, b.htOrigin, &target, &whole,
                          b.maskPoint, HALFTONE, b.brush, b.rop);
}
