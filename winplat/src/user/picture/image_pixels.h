// The pixels of this process's bitmaps and resource icons, for the picture.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "user/picture/canvas.h"
#include "user/picture/image_decode.h"

namespace winplat::picture {

// nullopt for a handle that is no bitmap.
std::optional<Image> bitmap_pixels(HBITMAP bitmap);
// The image of the icon's group nearest `size` pixels, from the module it was loaded from; nullopt for
// an icon without images (the system's) or one whose image cannot be read.
std::optional<Image> icon_pixels(HICON icon, int size);
// The image with its top-left corner at (x, y), blended by its alpha.
void draw_image(Canvas& canvas, const Image& image, int x, int y);

}  // namespace winplat::picture
