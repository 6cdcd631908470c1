// DrvPaint: copy-pen fills with the driver's grey inside rectangle and region clips.
#include <winplat/api/ddi_blt.h>

#include <type_traits>

#include "driver/gdi/drawing_hooks_frame.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/grey_fill.h"

static_assert(std::is_same_v<decltype(&DrvPaint), PFN_DrvPaint>);

namespace {

// One rectangle per call, as the clip hands them out.
struct OneRect {
  ULONG count;
  RECTL rect;
};

// Clip rectangles exclude their right column and bottom row, as every GDI rectangle does.
void FillExclusive(const PDEV* p, SURFOBJ* band, const RECTL& r, int grey) {
  FillGreyRect(p, band, RECTL{r.left, r.top, r.right - 1, r.bottom - 1}, grey);
}

void FillRegion(const PDEV* p, SURFOBJ* band, CLIPOBJ* pco, int grey) {
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
  BOOL more;
  do {
    OneRect batch{};
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    if (batch.count) FillExclusive(p, band, batch.rect, grey);
  } while (more);
}

}  // namespace

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
  HookTarget t = EnterDrawingHook(pso);
  if (t.route == HookRoute::kDrawNothing) return TRUE;
  if (t.route == HookRoute::kBandBitmap && mix == kMixCopyPen && pbo && pco && pco->iDComplexity != DC_TRIVIAL) {
    if (std::optional<int> grey = BrushGrey(pbo)) {
      if (pco->iDComplexity == DC_RECT) {
        FillExclusive(t.pdev, t.dest, pco->rclBounds, *grey);
        return TRUE;
      }
      if (pco->iDComplexity == DC_COMPLEX) {
        FillRegion(t.pdev, t.dest, pco, *grey);
        return TRUE;
      }
    }
  }
  return EngPaint(t.dest, pco, pbo, pptlBrushOrg, mix);
}
