/*
 * Decodes a PNG through libpng's simplified API in two steps, the header first so that the pixel
 * buffer can be sized, then the pixels converted to one grey byte each.
 */
#include "label_png.h"

#include <png.h>

namespace e2e_test {

std::optional<GreyPicture> ReadGreyPng(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_GRAY;
  GreyPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace e2e_test
