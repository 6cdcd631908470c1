// Colour sources halftoned in two steps: stretched with HALFTONE into a 1 bpp scratch bitmap of the part
// of the destination on the surface, then drawn with the caller's ROP, so that the ROP works on
// black-and-white dots.
#pragma once
#include <winddi.h>

struct TwoStepBlt {
  SURFOBJ* dest;
  SURFOBJ* src;
  SURFOBJ* mask;
  CLIPOBJ* clip;
  XLATEOBJ* xlate;
  COLORADJUSTMENT* colorAdjust;
  POINTL* htOrigin;
  RECTL* destRect;
  RECTL* srcRect;
  POINTL* maskPoint;
  BRUSHOBJ* brush;
  ROP4 rop;
};

// False without a destination rectangle, or when the scratch bitmap cannot be made or associated; else
// the result of the last step run (the second only follows a successful first); true, drawing nothing,
// when no part of the destination is on the surface.
bool HalftoneInTwoSteps(const TwoStepBlt& b);
