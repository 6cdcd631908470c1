// Arbitrary bytes as an RT_ICON resource: either no image, or one whose pixels and alpha fill exactly
// its width by its height; never a read past the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "user/picture/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto image = winplat::picture::decode_icon_image(std::span<const uint8_t>(data, size));
  if (!image) return 0;
  size_t cells = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  if (image->width <= 0 || image->height <= 0 || image->pixels.size() != cells || image->alpha.size() != cells)
    __builtin_trap();
  return 0;
}
