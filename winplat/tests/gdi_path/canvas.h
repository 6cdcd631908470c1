// An 8 bpp engine bitmap to draw on and read back, and a solid brush of one pixel value.
#pragma once
#include <gtest/gtest.h>
#include <winddi.h>

#include <string>

namespace gdi_path_test {

inline constexpr MIX kCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;
inline constexpr BYTE kInk = 7;

class Canvas {
 public:
  Canvas(LONG cx, LONG cy) {
    hbm_ = EngCreateBitmap(SIZEL{cx, cy}, cx, BMF_8BPP, BMF_TOPDOWN, nullptr);
    so_ = hbm_ ? EngLockSurface(reinterpret_cast<HSURF>(hbm_)) : nullptr;
  }
  ~Canvas() {
    if (so_) EngUnlockSurface(so_);
    if (hbm_) EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SURFOBJ* so() const { return so_; }
  LONG cx() const { return so_->sizlBitmap.cx; }
  LONG cy() const { return so_->sizlBitmap.cy; }
  BYTE at(LONG x, LONG y) const { return static_cast<const BYTE*>(so_->pvScan0)[y * so_->lDelta + x]; }
  bool inked(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < cx() && y < cy() && at(x, y) != 0; }
  int count() const {
    int n = 0;
    for (LONG y = 0; y < cy(); ++y)
      for (LONG x = 0; x < cx(); ++x) n += at(x, y) != 0;
    return n;
  }
  // The bitmap as rows of '#' (drawn) and '.', for failure messages.
  std::string picture() const {
    std::string s;
    for (LONG y = 0; y < cy(); ++y) {
      for (LONG x = 0; x < cx(); ++x) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }

 private:
  HBITMAP hbm_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

inline BRUSHOBJ Solid(ULONG index = kInk) { return BRUSHOBJ{index, nullptr, 0}; }
inline POINTFIX Fx(double x, double y) { return POINTFIX{FIX(x * 16), FIX(y * 16)}; }

}  // namespace gdi_path_test
