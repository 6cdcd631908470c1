// GDI's brush and dither questions, answered with the driver's grey patterns.
#include <winplat/api/ddi_blt.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/surface_objects.h"

static_assert(std::is_same_v<decltype(&DrvRealizeBrush), PFN_DrvRealizeBrush>);

namespace {

constexpr ULONG kDitherRequest = 0x80000000;
constexpr int kDitherRows = 16;
// The halftone types every dithering choice gives; their patterns fit the 32 x 16 dither cell.
constexpr INT32 kDitherTypes[] = {kHalftoneThreshold, kHalftoneLevelTable, kHalftoneMatrix8, kHalftoneMatrix16,
                                  kHalftoneLevelRows};

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

BOOL DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  auto* p = psoTarget ? reinterpret_cast<const PDEV*>(psoTarget->dhpdev) : nullptr;
  if (!IsValidPdev(p)) return Fail(ERROR_INVALID_PARAMETER);
  // Hatches and pattern brushes are left to the engine; only solid colours get the driver's grey.
  if (!(iHatch & kDitherRequest) || iHatch == kNotSolid) return Fail(ERROR_INVALID_PARAMETER);
  auto* rb = static_cast<REALIZED_BRUSH*>(BRUSHOBJ_pvAllocRbrush(pbo, sizeof(REALIZED_BRUSH)));
  if (!rb) return Fail(ERROR_INSUFFICIENT_BUFFER);
  *rb = REALIZED_BRUSH{iHatch, static_cast<USHORT>(GreyLevel(iHatch & 0xFFFFFF)), 0, 1};
  return TRUE;
}

ULONG DrvDitherColor(DHPDEV dhpdev, ULONG, ULONG rgb, ULONG* pul) {
  auto* p = reinterpret_cast<const PDEV*>(dhpdev);
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return DCR_SOLID;
  }
  const HALFTONE_METHOD& method = p->halftonePatterns[0];
  if (!pul || std::find(std::begin(kDitherTypes), std::end(kDitherTypes), method.type) == std::end(kDitherTypes))
    return DCR_SOLID;
  int grey = GreyLevel(rgb);
  BYTE built[kHalftoneCellBytes];
  const BYTE* cell = WorkRegion(p, kRegionHalftoneA);
  if (cell) {
    cell += static_cast<ptrdiff_t>(grey) * kHalftoneCellBytes;
  } else {
    BuildHalftonePattern(built, grey, method.pattern, method.type);
    cell = built;
  }
  for (ptrdiff_t r = 0; r < kDitherRows; ++r) {
    ULONG row = cell[2 * r] | static_cast<ULONG>(cell[2 * r + 1]) << 8;
    pul[r] = row | row << 16;
  }
  return DCR_DRIVER;
}
