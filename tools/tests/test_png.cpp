#include "test_png.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace tools_test {

bool WriteBlackAndWhitePng(const std::filesystem::path& path, const PngSpec& spec, const BlackAt& black) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  // Everything with a destructor exists before setjmp: libpng's error longjmp must not skip one.
  int channels = spec.rgb ? 3 : 1;
  std::vector<png_byte> row(static_cast<size_t>(spec.width) * channels);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (spec.dpi > 0) {
    auto ppm = [](double dpi) { return static_cast<png_uint_32>(std::lround(dpi / 0.0254)); };
    png_set_pHYs(png, info, ppm(spec.dpiX > 0 ? spec.dpiX : spec.dpi), ppm(spec.dpi), PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  auto fill = [&](int y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < spec.width; ++x) {
      bool ink = black(x, y);
      if (spec.bitDepth == 1) {
        if (!ink) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));  // 1 is white in a grey PNG
      } else {
        for (int c = 0; c < channels; ++c) row[static_cast<size_t>(x) * channels + c] = ink ? 0 : 255;
      }
    }
  };
  // An interlaced picture is written whole once per pass; libpng picks each pass's pixels.
  for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
    for (int y = 0; y < spec.height; ++y) {
      fill(y);
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WritePbm(const std::filesystem::path& path, int width, int height, const BlackAt& black) {
  std::ofstream out(path, std::ios::binary);
  out << "P4\n" << width << " " << height << "\n";
  for (int y = 0; y < height; ++y) {
    std::vector<char> row(static_cast<size_t>((width + 7) / 8), 0);
    for (int x = 0; x < width; ++x)
      if (black(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

}  // namespace tools_test
