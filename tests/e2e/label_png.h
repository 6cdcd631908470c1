// A label picture the printer wrote, read back as 8-bit grey.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace e2e_test {

struct GreyPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row-major, 0 black
  bool Black(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] == 0; }
};

// nullopt when the file is missing or not a PNG.
std::optional<GreyPicture> ReadGreyPng(const std::filesystem::path& file);

}  // namespace e2e_test
