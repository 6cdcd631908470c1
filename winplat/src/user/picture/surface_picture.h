// A control that paints through a surface of its own is pictured by its painted pixels.
#pragma once
#include "user/picture/draw_controls.h"

namespace winplat::picture {

// Copies the control's last painted surface to `r`; false when it keeps none (or has not painted).
bool draw_surface(Paint& p, const View& v, const RECT& r);

}  // namespace winplat::picture
