// EngCreatePalette and EngDeletePalette.
#include <winplat/control.h>
#include <winplat/gdi_control.h>

#include "base/api_edge.h"
#include "gdi/engine_objects.h"

using namespace winplat::gdi;

HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                 FLONG flBlue) {
  return winplat::edge::call("EngCreatePalette", nullptr, [&]() -> HPALETTE {
  bool known =
      iMode == PAL_INDEXED || iMode == PAL_BITFIELDS || iMode == PAL_RGB || iMode == PAL_BGR || iMode == PAL_CMYK;
  if (!known || (iMode == PAL_INDEXED && (cColors == 0 || !pulColors))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_shared<Palette>();
  p->mode = iMode;
  if (iMode == PAL_INDEXED) p->colors.assign(pulColors, pulColors + cColors);
  if (iMode == PAL_BITFIELDS) {
    p->red = flRed;
    p->green = flGreen;
    p->blue = flBlue;
  }
  return add_palette(std::move(p));
  });
}

BOOL WINAPI EngDeletePalette(HPALETTE hpal) {
  return winplat::edge::call("EngDeletePalette", FALSE, [&]() -> BOOL {
  if (!remove_palette(hpal)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
  });
}

namespace winplat {

std::optional<PaletteState> QueryPalette(HPALETTE hpal) {
  auto p = gdi::find_palette(hpal);
  if (!p) return std::nullopt;
  return PaletteState{p->mode, p->colors, p->red, p->green, p->blue};
}

size_t LivePaletteCount() { return gdi::palette_count(); }

}  // namespace winplat
