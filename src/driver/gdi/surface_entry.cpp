// DrvEnableSurface and DrvDisableSurface: the surface GDI draws the page on, made once per device.
#include <type_traits>

#include "driver/gdi/driver_entries.h"
#include "driver/gdi/page_copy_chain.h"
#include "driver/gdi/surface_objects.h"

static_assert(std::is_same_v<decltype(&DrvEnableSurface), PFN_DrvEnableSurface>);
static_assert(std::is_same_v<decltype(&DrvDisableSurface), PFN_DrvDisableSurface>);

namespace {

HSURF FailSurface(PDEV* p) {
  FreeSurfaceObjects(p);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

}  // namespace

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!p->deviceSurface && !CreateSurfaceObjects(p)) return FailSurface(p);
  if (!p->work.block && !AllocateWorkBlock(p)) return FailSurface(p);
  if (!AllocateWorkBuffers(p)) return FailSurface(p);
  return p->deviceSurface;
}

void DrvDisableSurface(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PDEV*>(dhpdev);
  if (!IsValidPdev(p)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  FreeSurfaceObjects(p);
  FreePageCopyChain(p);
}
