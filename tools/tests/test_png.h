// Pictures for the tool's tests, written as the files a user would hand it: PNG of 1 or 8 bits of grey
// or 8-bit RGB, with or without a physical resolution, and raw PBM.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace tools_test {

// Pixel (x, y) of a black-and-white picture: true is black.
using BlackAt = std::function<bool(int x, int y)>;

struct PngSpec {
  int width = 0, height = 0;
  int bitDepth = 1;     // 1 or 8 (grey)
  bool rgb = false;     // 8-bit RGB instead of grey
  double dpi = 0;       // pHYs in pixels per inch; 0: none
  bool interlaced = false;
  double dpiX = 0;      // across the rows when not dpi
};

bool WriteBlackAndWhitePng(const std::filesystem::path& path, const PngSpec& spec, const BlackAt& black);
bool WritePbm(const std::filesystem::path& path, int width, int height, const BlackAt& black);

}  // namespace tools_test
