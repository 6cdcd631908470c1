// Drawing one control of a window tree, plainly, by its class.
#pragma once
#include "user/picture/canvas.h"
#include "user/picture/control_view.h"
#include "user/picture/picture_font.h"

namespace winplat::picture {

struct Paint {
  Canvas& canvas;
  const PictureFont* font;  // nullptr: no face installed, texts are left out
};

// The control at `r` (picture coordinates).
void draw_control(Paint& p, const View& v, const RECT& r);
// An icon: the system's icons as their usual signs, a resource icon as its image, any other as a framed
// square.
void draw_icon(Paint& p, HICON icon, const RECT& r);

}  // namespace winplat::picture
