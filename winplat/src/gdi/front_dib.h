// Reading a BITMAPINFO as CreateDIBSection and StretchDIBits take it: size, row order, pixel format
// and the colours of its pixel values.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <optional>

#include "gdi/engine_xlate.h"

namespace winplat::front {

struct DibFormat {
  LONG width = 0, height = 0;  // height as a positive count of rows
  bool top_down = false;
  WORD bpp = 0;
  ULONG format = 0;  // BMF_*
  LONG row_bytes = 0;
  engine::PaletteDesc palette;
};

// nullopt (ERROR_INVALID_PARAMETER) for a header this front does not read: compressed pixels other
// than BI_BITFIELDS at 16/32 bpp, a depth other than 1/4/8/16/24/32, an empty size, DIB_PAL_COLORS.
std::optional<DibFormat> ReadDib(const BITMAPINFO* info, UINT usage);

}  // namespace winplat::front
