// EngEraseSurface: a rectangle of a bitmap filled with one colour index of the bitmap's format.
#include <winddi.h>

#include <algorithm>
#include <cstring>

#include "base/api_edge.h"
#include "gdi/bitmap_format.h"
#include "gdi/engine_objects.h"

namespace winplat::gdi {
namespace {

void fill_row(uint8_t* row, ULONG format, LONG left, LONG right, ULONG color) {
  switch (format) {
    case BMF_1BPP:
      for (LONG x = left; x < right; ++x) {
        uint8_t mask = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = (color & 1) ? row[x >> 3] | mask : row[x >> 3] & ~mask;
      }
      break;
    case BMF_4BPP:
      for (LONG x = left; x < right; ++x) {
        uint8_t& b = row[x >> 1];
        b = (x & 1) ? uint8_t((b & 0xF0) | (color & 0x0F)) : uint8_t((b & 0x0F) | ((color & 0x0F) << 4));
      }
      break;
    case BMF_8BPP:
      std::memset(row + left, int(color & 0xFF), size_t(right - left));
      break;
    default: {
      // 16, 24 and 32 bpp: the index's low bytes, least significant first.
      unsigned bytes = bits_per_pixel(format) / 8;
      for (LONG x = left; x < right; ++x)
        for (unsigned i = 0; i < bytes; ++i) row[size_t(x) * bytes + i] = uint8_t(color >> (8 * i));
    }
  }
}

}  // namespace
}  // namespace winplat::gdi

using namespace winplat::gdi;

BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  return winplat::edge::call("EngEraseSurface", FALSE, [&]() -> BOOL {
  auto s = surface_of(pso);
  if (!s || !prcl || !s->so.pvScan0 || !bits_per_pixel(s->so.iBitmapFormat)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SIZEL size = s->so.sizlBitmap;
  LONG left = std::max<LONG>(prcl->left, 0), right = std::min<LONG>(prcl->right, size.cx);
  LONG top = std::max<LONG>(prcl->top, 0), bottom = std::min<LONG>(prcl->bottom, size.cy);
  auto* scan0 = static_cast<uint8_t*>(s->so.pvScan0);
  for (LONG y = top; y < bottom && left < right; ++y)
    fill_row(scan0 + ptrdiff_t(y) * s->so.lDelta, s->so.iBitmapFormat, left, right, iColor);
  s->so.iUniq = next_uniq();
  return TRUE;
  });
}
