#include "driver/gdi/surface_access.h"

#include <algorithm>
#include <cstring>

#include "driver/gdi/document_state.h"

namespace {

// Bits per pixel of each pixel mode.
constexpr INT64 kBitsPerPixel[] = {1, 8, 24, 24};

struct ClipRects {
  ULONG count;
  RECTL rects[16];
};

bool Meet(const RECTL& a, const RECTL& b, RECTL* out) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left || r.bottom < r.top) return false;
  *out = r;
  return true;
}

}  // namespace

SURFOBJ* DrawingTarget(SURFOBJ* pso, SURFOBJ** target) {
  SURFOBJ* t = pso;
  PDEV* p = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (IsValidPdev(p) && p->bandSurface.so && !BandBypassesBitmap(p) && DrawsIntoBandBitmap(p)) t = p->bandSurface.so;
  if (target) *target = t;
  return t;
}

bool FirstClipIntersection(CLIPOBJ* pco, const RECTL& area, bool continueEnum, RECTL* hit) {
  *hit = RECTL{};
  if (!pco || pco->iDComplexity != DC_COMPLEX) return false;
  if (!continueEnum) CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
  BOOL more;
  do {
    ClipRects batch{};
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    ULONG n = std::min<ULONG>(batch.count, static_cast<ULONG>(std::size(batch.rects)));
    for (ULONG i = 0; i < n; ++i)
      if (Meet(batch.rects[i], area, hit)) return true;
  } while (more);
  return false;
}

UINT32 ScratchBitmapSize(BITMAP_DESC* d) {
  if (d->pixelMode < 0 || d->pixelMode > 3 || d->width < 0 || d->height < 0) return 0;
  INT64 rowBytes = (static_cast<INT64>(d->width) * kBitsPerPixel[d->pixelMode] + 31) / 32 * 4;
  INT64 size = rowBytes * d->height;
  if (size > 0x7FFFFFFF) return 0;
  d->rowBytes = static_cast<INT32>(rowBytes);
  d->lineCount = d->height;
  return static_cast<UINT32>(size);
}

bool AllocScratchBitmap(BITMAP_DESC* d) {
  UINT32 size = ScratchBitmapSize(d);
  if (!size) return false;
  d->bits = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (!d->bits) return false;
  std::memset(d->bits, 0xFF, size);
  return true;
}

void FreeScratchBitmap(BITMAP_DESC* d) {
  if (d->bits) GlobalFree(d->bits);
  *d = BITMAP_DESC{};
}
