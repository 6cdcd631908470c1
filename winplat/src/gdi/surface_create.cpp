// EngCreateBitmap and EngCreateDeviceSurface.
#include <winplat/control.h>
#include <winplat/gdi_control.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "base/api_edge.h"
#include "gdi/bitmap_format.h"
#include "gdi/engine_objects.h"

namespace winplat::gdi {
namespace {

// Lays out the bits: top-down bitmaps start at row 0, bottom-up ones at their last row with a negative
// delta, so that pvScan0 is always the first scan line of the picture.
void place_bits(SURFOBJ& so, uint8_t* bits, uint64_t row, FLONG fl) {
  so.pvBits = bits;
  so.cjBits = ULONG(row * uint64_t(so.sizlBitmap.cy));
  bool top_down = fl & BMF_TOPDOWN;
  so.pvScan0 = top_down ? bits : bits + row * uint64_t(so.sizlBitmap.cy - 1);
  so.lDelta = top_down ? LONG(row) : -LONG(row);
  so.fjBitmap = USHORT(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM | BMF_KMSECTION));
}

HBITMAP create_bitmap(SIZEL sizl, LONG width, ULONG format, FLONG fl, PVOID user_bits) {
  if (sizl.cx <= 0 || sizl.cy <= 0 || width < 0 || !bits_per_pixel(format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint64_t minimal = aligned_row_bytes(format, sizl.cx);
  uint64_t row = user_bits ? (width ? uint64_t(width) : minimal) : (std::max<uint64_t>(width, minimal) + 3) / 4 * 4;
  uint64_t total = row * uint64_t(sizl.cy);
  if (row < minimal || row > 0x7FFFFFFF || total > 0xFFFFFFFF || (!user_bits && total > BitmapByteLimit())) {
    SetLastError(row < minimal ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = format;
  s->so.iType = STYPE_BITMAP;
  s->so.iUniq = next_uniq();
  uint8_t* bits = static_cast<uint8_t*>(user_bits);
  if (!bits) {
    s->owned.reset(new (std::nothrow) uint8_t[total]);
    if (!s->owned) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    bits = s->owned.get();
    if (!(fl & BMF_NOZEROINIT)) std::memset(bits, 0, total);
  }
  place_bits(s->so, bits, row, fl);
  return reinterpret_cast<HBITMAP>(add_surface(std::move(s)));
}

}  // namespace
}  // namespace winplat::gdi

using namespace winplat::gdi;

HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  return winplat::edge::call("EngCreateBitmap", nullptr, [&]() -> HBITMAP {
    return create_bitmap(sizl, lWidth, iFormat, fl, pvBits);
  });
}

HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  return winplat::edge::call("EngCreateDeviceSurface", nullptr, [&]() -> HSURF {
  if (sizl.cx < 0 || sizl.cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::make_shared<Surface>();
  s->so.dhsurf = dhsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  s->so.iType = STYPE_DEVICE;
  s->so.iUniq = next_uniq();
  return add_surface(std::move(s));
  });
}
