#include "driver/gdi/band_reset.h"

#include "driver/gdi/pdev.h"

namespace {

// Index 1 of the driver's two-entry palette.
constexpr ULONG kWhiteIndex = 1;

}  // namespace

void ResetBand(SURFOBJ* pso) {
  PDEV* p = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (!IsValidPdev(p) || !p->bandSurface.so) return;
  // The whole row width, so the dots past the page's right edge are white too.
  RECTL all{0, 0, p->bandLayout.rowBytes * 8, p->bandLayout.bandHeight};
  EngEraseSurface(p->bandSurface.so, &all, kWhiteIndex);
}
