// PNG output through libpng, with its longjmp error path kept inside one function.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tape_image.h"

namespace tape_image {
namespace {

bool WriteRows(FILE* file, const GreyImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.pixels[static_cast<size_t>(y) * image.width]));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const GreyImage& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    *error = "the job has no raster lines to draw";
    return false;
  }
  std::string temp = path + ".part";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    *error = "cannot create " + path;
    return false;
  }
  bool ok = WriteRows(file, image);
  ok = (std::fclose(file) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tape_image
