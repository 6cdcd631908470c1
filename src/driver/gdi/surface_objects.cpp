#include "driver/gdi/surface_objects.h"

#include <algorithm>

#include "common/scoped_handles.h"
#include "driver/gdi/surface_layout.h"

namespace {

HSURF AsSurface(HBITMAP bitmap) { return reinterpret_cast<HSURF>(bitmap); }

// An engine-managed bitmap on GDI's device, locked for as long as the surface lives.
bool CreateBandBitmap(PDEV* p, const BandSize& s) {
  ScopedSurface bitmap(AsSurface(EngCreateBitmap(SIZEL{s.width, s.height}, s.rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr)));
  if (!bitmap || !EngAssociateSurface(bitmap.get(), p->hdev, 0)) return false;
  SURFOBJ* so = EngLockSurface(bitmap.get());
  if (!so) return false;
  p->bandSurface = BAND_SURFACE{so, reinterpret_cast<HBITMAP>(bitmap.release())};
  return true;
}

void DeleteBandBitmap(PDEV* p) {
  if (p->bandSurface.so) EngUnlockSurface(p->bandSurface.so);
  if (p->bandSurface.bitmap) EngDeleteSurface(AsSurface(p->bandSurface.bitmap));
  p->bandSurface = BAND_SURFACE{};
}

// From the fewest bands up: more bands make a smaller band bitmap, which a starved engine may still give.
HSURF SearchBandCount(PDEV* p, BandSize* chosen) {
  int first = std::max<INT32>(p->profile.minBands, 1), last = std::min<INT32>(p->profile.maxBands, kBandCountLimit);
  for (int n = first; n <= last; ++n) {
    BandSize s{};
    if (!ComputeBandLayout(p, n, &s) || !CreateBandBitmap(p, s)) continue;
    if (HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{s.width, s.height}, BMF_1BPP)) {
      *chosen = s;
      return surface;
    }
    DeleteBandBitmap(p);
  }
  return nullptr;
}

void FreeWorkBlock(PDEV* p) {
  if (p->work.block) GlobalFree(p->work.block);
  p->work = WORK_BLOCK{};
  p->out.region = nullptr;
  p->out.capacity = 0;
  p->out.fill = 0;
}

}  // namespace

bool CreateSurfaceObjects(PDEV* p) {
  BandSize s{};
  p->deviceSurface = SearchBandCount(p, &s);
  if (!p->deviceSurface || !EngAssociateSurface(p->deviceSurface, p->hdev, kSurfaceHooks)) return false;
  // A page that fits one band is drawn whole and sent with DrvSendPage.
  bool mark = p->bandCount != 1 || (p->profile.profileFlags & 1);
  if (mark && !EngMarkBandingSurface(p->deviceSurface)) return false;
  p->banded = mark ? 1 : 0;
  p->bandBitmap = BAND_BITMAP_DESC{p->pixelMode, s.width, s.height, s.rowBytes, s.height};
  return true;
}

void FreeSurfaceObjects(PDEV* p) {
  if (p->deviceSurface) EngDeleteSurface(p->deviceSurface);
  p->deviceSurface = nullptr;
  p->banded = 0;
  DeleteBandBitmap(p);
  FreeWorkBlock(p);
  FreeWorkBuffers(p);
}
