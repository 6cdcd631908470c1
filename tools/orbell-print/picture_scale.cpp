#include "picture_scale.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orbell_print {
namespace {

// The source pixel under the centre of each destination pixel.
std::vector<int> Nearest(int from, int to) {
  std::vector<int> map(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i)
    map[static_cast<size_t>(i)] =
        std::min(from - 1, static_cast<int>((2LL * i + 1) * from / (2LL * to)));
  return map;
}

}  // namespace

SourcePicture ScaleBlackAndWhite(const SourcePicture& p, int width, int height) {
  SourcePicture out = BlankPicture(width, height, 1);
  out.info = p.info;
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(out.info.data());
  h->biWidth = width;
  h->biHeight = -height;
  std::vector<int> xs = Nearest(p.width, width), ys = Nearest(p.height, height);
  // Each destination column's source byte and bit, worked out once for every row.
  struct Tap {
    int byte;
    uint8_t mask;
  };
  std::vector<Tap> taps(xs.size());
  for (size_t x = 0; x < xs.size(); ++x) taps[x] = {xs[x] / 8, static_cast<uint8_t>(0x80 >> (xs[x] % 8))};
  int from = DibRowBytes(p.width, 1), to = DibRowBytes(width, 1);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = &p.bits[static_cast<size_t>(ys[static_cast<size_t>(y)]) * from];
    uint8_t* dst = &out.bits[static_cast<size_t>(y) * to];
    if (y > 0 && ys[static_cast<size_t>(y)] == ys[static_cast<size_t>(y) - 1]) {
      std::memcpy(dst, dst - to, static_cast<size_t>(to));
      continue;
    }
    for (int x0 = 0; x0 < width; x0 += 8) {
      unsigned v = 0;
      for (int k = 0; k < 8 && x0 + k < width; ++k) {
        const Tap& t = taps[static_cast<size_t>(x0) + static_cast<size_t>(k)];
        v |= static_cast<unsigned>((src[t.byte] & t.mask) != 0) << (7 - k);
      }
      dst[x0 / 8] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

}  // namespace orbell_print
