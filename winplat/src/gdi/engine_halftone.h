// The engine's halftoning of colour onto black and white: grey = (5R + 9G + 2B) / 16, dithered with
// the 8 x 8 Bayer matrix whose cell (0, 0) lies on the halftone origin.
#pragma once
#include <winddi.h>

#include <utility>

#include "gdi/engine_pixels.h"
#include "gdi/engine_xlate.h"

namespace winplat::engine {

inline BYTE GreyOf(COLORREF rgb) {
  return BYTE((5u * GetRValue(rgb) + 9u * GetGValue(rgb) + 2u * GetBValue(rgb)) / 16);
}

// Whether a pixel of grey level `grey` (0 black .. 255 white) at (x, y) comes out white: a level of
// round(grey * 64 / 255) whitens that many of the matrix's 64 cells.
bool HalftoneWhite(unsigned grey, LONG x, LONG y, POINTL org);

// Colours onto a destination: halftoned between its palette's black and white at 1 bpp, the
// palette's nearest value otherwise.
class ColourWriter {
 public:
  ColourWriter(const Pixels& dst, PaletteDesc palette, POINTL org)
      : palette_(std::move(palette)),
        org_(org),
        mono_(dst.bpp == 1),
        black_(palette_.FromRgb(0)),
        white_(palette_.FromRgb(0xFFFFFF)) {}
  ULONG operator()(COLORREF rgb, LONG x, LONG y) const {
    if (mono_) return HalftoneWhite(GreyOf(rgb), x, y, org_) ? white_ : black_;
    if (rgb != last_in_ || !cached_) last_in_ = rgb, last_out_ = palette_.FromRgb(rgb), cached_ = true;
    return last_out_;
  }

 private:
  PaletteDesc palette_;
  POINTL org_;
  bool mono_;
  ULONG black_, white_;
  mutable COLORREF last_in_ = 0;
  mutable ULONG last_out_ = 0;
  mutable bool cached_ = false;
};

}  // namespace winplat::engine
