// PNG decoding through libpng. A 1-bit grey picture becomes a 1-bpp DIB row for row, any other grey
// picture an 8-bpp one and the rest BGR through the simplified API; the physical resolution comes from
// the pHYs chunk.
#include <png.h>

#include <cstdio>
#include <cstring>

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

struct MemoryInput {
  const std::vector<uint8_t>& data;
  size_t at = 0;
  char message[160] = "";
};

void ReadInput(png_structp png, png_bytep out, size_t n) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (n > in->data.size() - in->at) png_error(png, "the data ends early");
  std::memcpy(out, in->data.data() + in->at, n);
  in->at += n;
}

void Failed(png_structp png, png_const_charp message) {
  auto* in = static_cast<MemoryInput*>(png_get_error_ptr(png));
  (void)std::snprintf(in->message, sizeof in->message, "%s", message);
  png_longjmp(png, 1);
}

void Warned(png_structp, png_const_charp) {}

// A 1-bit grey PNG's rows are already a DIB's rows with a black-then-white colour table: read them
// straight into the picture. Only plain data lives in this frame, as libpng's errors jump out of it.
bool ReadOneBitRows(MemoryInput& in, SourcePicture& p) {
  uint8_t* bits = p.bits.data();
  size_t stride = static_cast<size_t>(DibRowBytes(p.width, 1));
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, Failed, Warned);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_read_fn(png, &in, ReadInput);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) != 1 || png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY ||
      png_get_image_width(png, info) != static_cast<png_uint_32>(p.width) ||
      png_get_image_height(png, info) != static_cast<png_uint_32>(p.height))
    png_error(png, "the header changed");
  for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
    for (int y = 0; y < p.height; ++y) png_read_row(png, bits + y * stride, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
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
  if (blackAndWhite) {
    png_image_free(&image);
    auto* table = reinterpret_cast<RGBQUAD*>(p.info.data() + sizeof(BITMAPINFOHEADER));
    table[0] = RGBQUAD{0, 0, 0, 0};  // a grey PNG's 0 is black
    table[1] = RGBQUAD{255, 255, 255, 0};
    MemoryInput in{data};
    if (!ReadOneBitRows(in, p)) return *error = std::string("unreadable PNG picture: ") + in.message, std::nullopt;
    return p;
  }
  image.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_BGR;
  // Transparent areas are blended onto white tape.
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, p.bits.data(), DibRowBytes(width, grey ? 8 : 24), nullptr)) {
    *error = std::string("unreadable PNG picture: ") + image.message;
    return std::nullopt;
  }
  return p;
}

}  // namespace orbell_print
