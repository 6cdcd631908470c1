#include "tape_image.h"

#include <algorithm>

namespace tape_image {
namespace {

int TapeDots(const decoder::DecodedStream& job) {
  int dots = 0;
  for (const auto& label : job.labels)
    for (const auto& line : label.lines) dots = std::max(dots, line.dots);
  return dots;
}

int FeedLength(const decoder::DecodedStream& job) {
  int columns = 0;
  for (const auto& label : job.labels) columns += static_cast<int>(label.lines.size());
  // One cut mark between labels.
  return columns + std::max(0, static_cast<int>(job.labels.size()) - 1);
}

}  // namespace

GreyImage RenderTape(const decoder::DecodedStream& job) {
  GreyImage image;
  image.height = TapeDots(job);
  image.width = image.height ? FeedLength(job) : 0;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, kTape);
  int x = 0;
  for (size_t l = 0; l < job.labels.size(); ++l) {
    if (l) {
      for (int y = 0; y < image.height; y += 2) image.pixels[static_cast<size_t>(y) * image.width + x] = kCutMark;
      ++x;
    }
    for (const auto& line : job.labels[l].lines) {
      for (int k = 0; k < line.dots; ++k)
        if (line.Dot(k)) image.pixels[static_cast<size_t>(image.height - 1 - k) * image.width + x] = kInk;
      ++x;
    }
  }
  return image;
}

}  // namespace tape_image
