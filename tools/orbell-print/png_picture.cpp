// PNG decoding through libpng's simplified API. A 1-bit grey picture becomes a 1-bpp DIB, any other
// grey picture an 8-bpp one, the rest BGR; the physical resolution comes from the pHYs chunk.
#include <png.h>

#include "source_picture.h"

namespace orbell_print {
namespace {

constexpr size_t kSignature = 8;
constexpr double kMetresPerInch = 0.0254;

uint32_t BigEndian(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}

struct PngHeader {
  int bitDepth = 0;
  int colorType = -1;
  bool transparency = false;  // a tRNS chunk: a 1-bit picture with it is no longer plain black and white
  double dpiX = 0, dpiY = 0;
};

// Walks the chunks ahead of the image data; libpng checks them again when it decodes.
PngHeader ReadHeader(const std::vector<uint8_t>& d) {
  PngHeader h;
  for (size_t at = kSignature; at + 8 <= d.size();) {
    uint32_t length = BigEndian(d, at);
    std::string type(d.begin() + static_cast<long>(at) + 4, d.begin() + static_cast<long>(at) + 8);
    size_t data = at + 8;
    if (length > d.size() || data + length > d.size() || type == "IDAT" || type == "IEND") break;
    if (type == "IHDR" && length >= 13) {
      h.bitDepth = d[data + 8];
      h.colorType = d[data + 9];
    } else if (type == "tRNS") {
      h.transparency = true;
    } else if (type == "pHYs" && length == 9 && d[data + 8] == 1) {  // unit 1: pixels per metre
      h.dpiX = BigEndian(d, data) * kMetresPerInch;
      h.dpiY = BigEndian(d, data + 4) * kMetresPerInch;
    }
    at = data + length + 4;  // the CRC follows the data
  }
  if (h.dpiX <= 0 || h.dpiY <= 0) h.dpiX = h.dpiY = 0;
  return h;
}

// Packs 8-bit grey rows (0 or 255 after the white background) into 1 bpp, 1 black.
void PackBlackAndWhite(const std::vector<uint8_t>& grey, SourcePicture& p) {
  int stride = DibRowBytes(p.width, 1);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row = &grey[static_cast<size_t>(y) * p.width];
    uint8_t* out = &p.bits[static_cast<size_t>(y) * stride];
    for (int x = 0; x < p.width; ++x)
      if (row[x] < 128) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
}

}  // namespace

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
  PngHeader header = ReadHeader(data);
  bool grey = (image.format & PNG_FORMAT_FLAG_COLOR) == 0;
  bool blackAndWhite = grey && header.colorType == PNG_COLOR_TYPE_GRAY && header.bitDepth == 1 && !header.transparency;
  int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  SourcePicture p = BlankPicture(width, height, blackAndWhite ? 1 : grey ? 8 : 24);
  p.dpiX = header.dpiX;
  p.dpiY = header.dpiY;
  image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
  std::vector<uint8_t> greyRows;
  uint8_t* target = p.bits.data();
  int stride = DibRowBytes(width, grey ? 8 : 24);
  if (blackAndWhite) {
    greyRows.resize(static_cast<size_t>(width) * height);
    target = greyRows.data();
    stride = width;
  }
  // Transparent areas are blended onto white tape.
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, target, stride, nullptr)) {
    *error = std::string("unreadable PNG picture: ") + image.message;
    return std::nullopt;
  }
  if (blackAndWhite) PackBlackAndWhite(greyRows, p);
  return p;
}

}  // namespace orbell_print
