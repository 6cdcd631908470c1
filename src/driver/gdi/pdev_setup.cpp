#include "driver/gdi/pdev_setup.h"

#include <cstring>

#include "driver/common/string_helpers.h"
#include "driver/gdi/device_caps.h"
#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/page_geometry.h"
#include "driver/gdi/surface_layout.h"

namespace {

constexpr BANDING_PROFILE kProfile = {1, 1, 4, 8, kBandsDownPage, 0, 0, 2, 0, 0};
static_assert(sizeof(COLORADJUSTMENT) == sizeof(DEVMODE_COLOR_ADJUSTMENT));

void CopyName(WCHAR (&to)[kNameChars], LPCWSTR from) {
  to[0] = 0;
  if (from) CopyString(to, kNameChars, from);
}

void StoreGeometry(PDEV* p) {
  PAGE_GEOMETRY g = ComputePageGeometry(p->dm, p->orientation != DMORIENT_PORTRAIT);
  for (PAGE_GEOMETRY& copy : p->geometry) copy = g;
  p->profile = kProfile;
  if (p->orientation != DMORIENT_PORTRAIT) p->profile.orientationCode = kBandsAcrossPage;
}

bool CreatePalette(PDEV* p) {
  p->paletteCount = kPaletteEntryCount;
  p->paletteEntries[0] = kPaletteBlack;
  p->paletteEntries[1] = kPaletteWhite;
  p->palette = EngCreatePalette(PAL_INDEXED, p->paletteCount, p->paletteEntries, 0, 0, 0);
  return p->palette != nullptr;
}

void StoreSecondCopies(PDEV* p) {
  p->orientationCopy = p->orientation;
  p->dpiXCopy = p->dpiX;
  p->dpiYCopy = p->dpiY;
  p->diagonalCopy = p->diagonal;
  p->copyCountCopy = p->copyCount;
  p->halftonePatterns[0] = p->halftoneA;
  p->halftonePatterns[1] = p->halftoneB;
  p->gdiColorBlock = p->colorBlock;
  p->gdiColorAdjustment = p->colorAdjustment;
  p->pixelModeIs0 = p->pixelMode == 0;
  p->pixelModeIs1 = p->pixelMode == 1;
  p->pixelModeAbove1 = p->pixelMode > 1;
}

}  // namespace

void DeriveSettings(PDEV* p) {
  const PRIVATE_DEVMODE* dm = p->dm;
  p->orientation = dm->dmPublic.dmOrientation;
  RESOLUTION_VALUES r = ResolutionValues(dm->resolutionIndex);
  p->dpiX = r.dpiX;
  p->dpiY = r.dpiY;
  p->diagonal = r.diagonal;
  p->halftoneA = p->halftoneB = SelectHalftoneMethod(dm->ditherId, dm->threshold);
  p->colorBlock = kColorBlock;
  std::memcpy(&p->colorAdjustment, &dm->colorAdjustment, sizeof p->colorAdjustment);
  p->copyCount = dm->dmPublic.dmCopies;
  p->outputCapacity = kOutputCapacity;
  p->surfaceKind = kSurfaceBandBitmap;
  p->pixelMode = 0;
  p->featureFlags = kFeatureFlags;
  p->workBufferPlan[0] = kWorkBufferSize;
}

bool InitDeviceState(PDEV* p, LPCWSTR printerName, LPCWSTR logicalAddress, HANDLE printer) {
  CopyName(p->printerName, printerName);
  CopyName(p->logicalAddress, logicalAddress);
  StoreGeometry(p);
  BuildDeviceFonts(p);
  p->printer = printer;
  p->self = p;
  if (!CreatePalette(p)) return false;
  StoreSecondCopies(p);
  return true;
}
