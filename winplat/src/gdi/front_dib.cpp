#include "gdi/front_dib.h"

#include <cstring>

#include "gdi/bitmap_format.h"

namespace winplat::front {

std::optional<DibFormat> ReadDib(const BITMAPINFO* info, UINT usage) {
  if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  DibFormat d;
  d.bpp = h.biBitCount;
  d.format = gdi::format_of_bits(h.biBitCount);
  bool fields = h.biCompression == BI_BITFIELDS && (d.bpp == 16 || d.bpp == 32);
  if (!d.format || h.biWidth <= 0 || h.biWidth > 0x8000 || h.biHeight == 0 || h.biHeight < -0x8000 ||
      h.biHeight > 0x8000 || (h.biCompression != BI_RGB && !fields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  d.width = h.biWidth;
  d.top_down = h.biHeight < 0;
  d.height = d.top_down ? -h.biHeight : h.biHeight;
  d.row_bytes = ((d.width * d.bpp + 31) / 32) * 4;
  const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  if (d.bpp <= 8) {
    ULONG count = h.biClrUsed && h.biClrUsed < (1u << d.bpp) ? h.biClrUsed : (1u << d.bpp);
    std::vector<ULONG> colors(count);
    for (ULONG i = 0; i < count; ++i) colors[i] = RGB(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]);
    d.palette = engine::PaletteDesc::Indexed(std::move(colors));
  } else if (fields) {
    DWORD m[3];
    std::memcpy(m, table, sizeof m);
    d.palette = engine::PaletteDesc::Bitfields(m[0], m[1], m[2]);
  } else {
    d.palette = engine::PaletteDesc::Default(d.format);
  }
  return d;
}

}  // namespace winplat::front
