#include "driver/gdi/surface_layout.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr INT32 kWidthAlign = 32;  // a band row is whole 32-bit words at one bit per dot
constexpr INT32 kHeightAlign = 8;  // the transpose turns 8 lines at a time
// Of the estimate's pixel formats 0 to 3.
constexpr INT64 kBitsPerPixel[] = {1, 8, 24, 24};

INT32 ClampCount(INT64 n) { return static_cast<INT32>(std::clamp<INT64>(n, 1, kBandCountLimit)); }

void FillDown(INT32 width, INT32 height, const BandSize& s, INT32 count, std::span<BAND_ENTRY> list) {
  for (INT32 i = 0; i < count; ++i) {
    INT32 drawn = i + 1 < count ? s.height : height - (count - 1) * s.height;
    list[i] = BAND_ENTRY{0, i * s.height, s.width, s.height, width, drawn, s.rowBytes, 1};
  }
}

void FillAcross(INT32 width, INT32 height, const BandSize& s, INT32 count, std::span<BAND_ENTRY> list) {
  for (INT32 i = 0; i < count; ++i) {
    INT32 drawn = i + 1 < count ? s.width : width - (count - 1) * s.width;
    list[i] = BAND_ENTRY{i * s.width, 0, s.width, s.height, drawn, height, s.rowBytes, 1};
  }
}

}  // namespace

bool LayoutBands(INT32 width, INT32 height, INT32 orientationCode, int requested, std::span<BAND_ENTRY> list,
                 INT32* count, BandSize* size) {
  if (width <= 0 || height <= 0 || width > kMaxPageDots || height > kMaxPageDots || list.empty()) return false;
  INT64 n = ClampCount(requested);
  bool down = orientationCode & 1;
  BandSize s{};
  s.width = static_cast<INT32>(RoundUpDiv(width, down ? 1 : n, kWidthAlign));
  s.height = static_cast<INT32>(RoundUpDiv(height, down ? n : 1, kHeightAlign));
  s.rowBytes = s.width / 8;
  INT32 bands = down ? ClampCount((height + s.height - 1) / s.height) : ClampCount((width + s.width - 1) / s.width);
  bands = std::min<INT32>(bands, static_cast<INT32>(list.size()) - 1);
  std::fill(list.begin(), list.end(), BAND_ENTRY{});
  (down ? FillDown : FillAcross)(width, height, s, bands, list);
  *count = bands;
  *size = s;
  return true;
}

int EstimateBandCount(INT32 width, INT32 height, INT32 alignX, INT32 alignY, int pixelFormat, UINT64 budget) {
  if (width <= 0 || height <= 0) return 1;
  INT64 w = RoundUpDiv(width, 1, std::max(alignX, 1)), h = RoundUpDiv(height, 1, std::max(alignY, 1));
  if (pixelFormat < 0 || pixelFormat >= static_cast<int>(std::size(kBitsPerPixel))) return 1;
  INT64 rowBytes = (w * kBitsPerPixel[pixelFormat] + 7) / 8;
  if (!budget) return kBandCountLimit;
  UINT64 area = static_cast<UINT64>(rowBytes) * static_cast<UINT64>(h);
  return ClampCount(static_cast<INT64>(std::min<UINT64>((area + budget - 1) / budget, kBandCountLimit)));
}

bool ComputeBandLayout(PDEV* p, int requested, BandSize* size) {
  const PAGE_GEOMETRY& g = p->geometry[1];
  INT32 w = g.printableWidthDots, h = g.printableHeightDots;
  if (!LayoutBands(w, h, p->profile.orientationCode, requested, p->bands, &p->bandCount, size)) return false;
  p->bandLayout = BAND_LAYOUT{size->width,
                              size->height,
                              size->rowBytes,
                              size->rowBytes * 8,
                              size->height,
                              0,
                              0,
                              static_cast<INT32>(RoundUpDiv(w, 1, kWidthAlign)),
                              static_cast<INT32>(RoundUpDiv(h, 1, kHeightAlign)),
                              w,
                              h,
                              size->rowBytes,
                              0};
  return true;
}
