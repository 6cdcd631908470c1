// DrvStartBanding and DrvNextBand: GDI plays a page marked for banding band by band until the driver
// answers the origin (-1, -1).
#include <type_traits>

#include "driver/gdi/band_raster.h"
#include "driver/gdi/band_reset.h"
#include "driver/gdi/document_control.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/spool_buffer.h"

static_assert(std::is_same_v<decltype(&DrvStartBanding), PFN_DrvStartBanding>);
static_assert(std::is_same_v<decltype(&DrvNextBand), PFN_DrvNextBand>);

namespace {

PDEV* BandingRecord(SURFOBJ* pso, POINTL* pptl) {
  PDEV* p = DocumentRecord(pso);
  if (p && !pptl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return p;
}

// After the last band: the page ends once every pass is done; the profile may have it drawn again.
void FinishPass(PDEV* p, POINTL* pptl) {
  BAND_LOOP& loop = p->bandLoop;
  if (--loop.passesLeft > 0) {
    MoveToBand(p, 0, pptl);
    return;
  }
  SendPageEnd(p);
  FlushSpoolBuffer(p);
  MoveToBand(p, 0, pptl);
  ++loop.pageRepeatsDone;
  loop.passesLeft = loop.passesPerPage;
  if (loop.pageRepeatsDone < p->profile.pageRepeatCount) {
    p->out.state |= kOutPageOpen;
    return;
  }
  loop.pageRepeatsDone = 0;
  *pptl = POINTL{-1, -1};  // the page is complete
}

}  // namespace

BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl) {
  PDEV* p = BandingRecord(pso, pptl);
  if (!p) return FALSE;
  MoveToBand(p, 0, pptl);
  ResetBand(pso);
  return TRUE;
}

BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl) {
  PDEV* p = BandingRecord(pso, pptl);
  if (!p) return FALSE;
  if (p->currentBand == 0 && p->bandLoop.pageRepeatsDone == 0) {
    if (p->pagesStarted == 1) BeginJob(p);
    p->out.state |= kOutPageOpen;
  }
  SendBandRaster(p);
  ResetBand(pso);
  if (p->currentBand >= 0 && p->currentBand + 1 < p->bandCount) {
    MoveToBand(p, p->currentBand + 1, pptl);
  } else {
    FinishPass(p, pptl);
  }
  return JobWriteResult(p);
}
