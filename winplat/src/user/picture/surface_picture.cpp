/*
 * Pictures a control by copying the pixels it has already painted, or returns false at once, with
 * nothing drawn, when no surface is handed over.
 */
#include "user/picture/surface_picture.h"

#include <algorithm>

#include "user/controls/control_surface.h"

namespace winplat::picture {

bool draw_surface(Paint& p, const View& v, const RECT& r) {
  user::controls::SurfacePixels surface;
  if (!user::controls::surface_pixels(v.hwnd(), surface)) return false;
  // A surface 100 wide in an 80-wide `r` gives 80 columns, while rows still step by 100.
  int w = std::min<int>(surface.width, r.right - r.left), h = std::min<int>(surface.height, r.bottom - r.top);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.canvas.put(r.left + x, r.top + y, surface.pixels[size_t(y) * size_t(surface.width) + size_t(x)]);
  return true;
}

}  // namespace winplat::picture
