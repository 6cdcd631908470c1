// The tape as it leaves the printer: one column per raster line in feed order, the tape's dot 0 at the
// bottom edge, labels separated by a grey cut mark. A landscape label then reads as it was drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "stream_decoder/stream_decoder.h"

namespace tape_image {

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major, 0 black, 255 white
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline constexpr uint8_t kInk = 0;
inline constexpr uint8_t kTape = 255;
inline constexpr uint8_t kCutMark = 160;

// Every label of the job; an empty image when the job has no raster line.
GreyImage RenderTape(const decoder::DecodedStream& job);

// Writes the image as an 8-bit greyscale PNG through a temporary file renamed into place, so a failed
// write leaves nothing behind. false with `error` set on failure.
bool WritePng(const GreyImage& image, const std::string& path, std::string* error);

}  // namespace tape_image
