// An 8 bpp engine bitmap to draw on and read back, and a solid brush of one pixel value.
#pragma once
#include <gtest/gtest.h>
#include <winddi.h>

#include <string>

#include "testkit/engine_bitmap.h"

namespace gdi_path_test {

inline constexpr MIX kCopyPen = (R2_COPYPEN << 8) | R2_COPYPEN;
inline constexpr BYTE kInk = 7;

class Canvas : public testkit::EngineBitmap {
 public:
  Canvas(LONG cx, LONG cy) : EngineBitmap(BMF_8BPP, cx, cy, true, cx) {}

  BYTE at(LONG x, LONG y) const { return BYTE(get(x, y)); }
  bool inked(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < cx() && y < cy() && at(x, y) != 0; }
  // Drawn pixels: every value but 0.
  int count() const { return cx() * cy() - EngineBitmap::count(0); }
  // The bitmap as rows of '#' (drawn) and '.', for failure messages.
  std::string picture() const {
    std::string s;
    for (LONG y = 0; y < cy(); ++y) {
      for (LONG x = 0; x < cx(); ++x) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

inline BRUSHOBJ Solid(ULONG index = kInk) { return BRUSHOBJ{index, nullptr, 0}; }
inline POINTFIX Fx(double x, double y) { return POINTFIX{FIX(x * 16), FIX(y * 16)}; }

}  // namespace gdi_path_test
