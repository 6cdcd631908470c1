// The font queries: the device has no fonts of its own, GDI rasterises every font.
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/pdev.h"

namespace {

bool Refused(DHPDEV dhpdev) {
  if (IsValidPdev(reinterpret_cast<const PDEV*>(dhpdev))) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

}  // namespace

PIFIMETRICS DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG_PTR*) {
  Refused(dhpdev);
  return nullptr;
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) {
  Refused(dhpdev);
  return nullptr;
}

LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  Refused(dhpdev);
  return static_cast<LONG>(0xFFFFFFFF);
}
