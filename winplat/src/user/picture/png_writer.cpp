// The picture as a PNG file through libpng, its longjmp error path kept inside one function.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "user/picture/canvas.h"

namespace winplat::picture {
namespace {

bool write_rows(FILE* file, const Canvas& canvas) {
  // With no handlers given, libpng reports errors by its default route, a longjmp to the point set
  // below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Built before setjmp, so a later jump neither skips its construction nor leaves its memory
  // behind.
  std::vector<png_byte> row(static_cast<size_t>(canvas.width()) * 3);
  // Entered when info is null, or a second time when a libpng call below fails and jumps back.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_init_io(png, file);
  // Eight bits for each of red, green and blue, matching the three bytes a pixel in row.
  png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.width()), static_cast<png_uint_32>(canvas.height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      Colour c = canvas.at(x, y);
      row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(c >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const Canvas& canvas, const std::string& path) {
  // Writing beside the target and renaming at the end keeps a half-written picture from appearing
  // under the final name.
  std::string temp = path + ".part";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  bool ok = write_rows(file, canvas);
  // fclose stands first so that the file is closed even after failed rows; its own failure counts,
  // since buffered bytes may be lost then.
  ok = (std::fclose(file) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    // The outcome is already decided, so ec is reused here only to keep the removal from throwing.
    std::filesystem::remove(temp, ec);
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return true;
}

}  // namespace winplat::picture
