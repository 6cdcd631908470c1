#include "gdi/bitmap_format.h"

namespace winplat::gdi {

namespace {

struct Row {
  ULONG format;
  unsigned bpp;
};
constexpr Row kFormats[] = {{BMF_1BPP, 1},   {BMF_4BPP, 4},   {BMF_8BPP, 8},
                            {BMF_16BPP, 16}, {BMF_24BPP, 24}, {BMF_32BPP, 32}};

}  // namespace

unsigned bits_per_pixel(ULONG format) {
  for (const auto& r : kFormats)
    if (r.format == format) return r.bpp;
  return 0;
}

ULONG format_of_bits(unsigned bpp) {
  for (const auto& r : kFormats)
    if (r.bpp == bpp) return r.format;
  return 0;
}

uint64_t aligned_row_bytes(ULONG format, LONG width) {
  uint64_t bits = uint64_t(width) * bits_per_pixel(format);
  return (bits + 31) / 32 * 4;
}

}  // namespace winplat::gdi
