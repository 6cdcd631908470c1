#include "driver/gdi/drawing_hooks_halftone.h"

#include <winplat/api/ddi_blt.h>

#include <cstdlib>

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

}  // namespace

BOOL HalftoneInTwoSteps(const TwoStepBlt& b) {
  if (!b.destRect || !b.dest) return FALSE;
  LONG w = std::abs(b.destRect->right - b.destRect->left);
  LONG h = std::abs(b.destRect->bottom - b.destRect->top);
  Scratch scratch(w, h, b.dest->hdev);
  if (!scratch.get()) return FALSE;
  RECTL whole{0, 0, w, h};
  if (!EngStretchBlt(scratch.get(), b.src, b.mask, nullptr, b.xlate, b.colorAdjust, b.htOrigin, &whole, b.srcRect,
                     b.maskPoint, HALFTONE))
    return FALSE;
  return EngStretchBltROP(b.dest, scratch.get(), b.mask, b.clip, nullptr, b.colorAdjust, b.htOrigin, b.destRect, &whole,
                          b.maskPoint, HALFTONE, b.brush, b.rop);
}
