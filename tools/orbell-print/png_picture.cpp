// PNG decoding through libpng's simplified API: every colour type and depth comes out as BGR.
#include <png.h>

#include "source_picture.h"

namespace orbell_print {

std::optional<SourcePicture> ParsePng(const std::vector<uint8_t>& data, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    *error = std::string("malformed PNG picture: ") + image.message;
    return std::nullopt;
  }
  // 16 million pixels (48 MB as BGR) is far beyond any label.
  if (image.width == 0 || image.height == 0 || image.width > 20000 || image.height > 20000 ||
      static_cast<unsigned long long>(image.width) * image.height > (16ULL << 20)) {
    png_image_free(&image);
    *error = "PNG picture too large";
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGR;
  SourcePicture p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  int stride = ((p.width * 24 + 31) / 32) * 4;
  p.bits.assign(static_cast<size_t>(stride) * p.height, 0);
  // Transparent areas are blended onto white tape.
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, p.bits.data(), stride, nullptr)) {
    *error = std::string("unreadable PNG picture: ") + image.message;
    return std::nullopt;
  }
  p.info.assign(sizeof(BITMAPINFOHEADER), 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p.info.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = p.width;
  h->biHeight = -p.height;
  h->biPlanes = 1;
  h->biBitCount = 24;
  h->biCompression = BI_RGB;
  return p;
}

}  // namespace orbell_print
