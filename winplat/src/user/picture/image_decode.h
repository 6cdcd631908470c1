// Decoding the pixels of icon images and DIB rows, for the picture; nothing here touches a handle.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "user/picture/canvas.h"

namespace winplat::picture {

struct Image {
  int width = 0, height = 0;
  std::vector<Colour> pixels;  // rows top first
  std::vector<uint8_t> alpha;  // 255: opaque
};

// The value of pixel x in a row of `bpp` bits a pixel (1, 4 and 8 from the high bits first; 16 and
// 32 little-endian; 24 as blue, green, red).
ULONG pixel_value(const uint8_t* row, int x, int bpp);
// An RT_ICON resource's image; nullopt for bytes that hold none.
std::optional<Image> decode_icon_image(std::span<const uint8_t> bytes);

}  // namespace winplat::picture
