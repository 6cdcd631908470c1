// EngAssociateSurface, EngMarkBandingSurface, EngLockSurface/EngUnlockSurface, EngDeleteSurface and the
// engine's surface inspection for tests.
#include <winplat/gdi_control.h>

#include "base/api_edge.h"
#include "gdi/engine_objects.h"

using namespace winplat::gdi;

BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  return winplat::edge::call("EngAssociateSurface", FALSE, [&]() -> BOOL {
  auto s = find_surface(hsurf);
  auto dev = find_device(hdev);
  if (!s || !dev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->so.hdev = hdev;
  s->so.dhpdev = dev->dhpdev;
  s->hooks = flHooks & HOOK_FLAGS;
  return TRUE;
  });
}

BOOL WINAPI EngMarkBandingSurface(HSURF hsurf) {
  return winplat::edge::call("EngMarkBandingSurface", FALSE, [&]() -> BOOL {
  auto s = find_surface(hsurf);
  if (!s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->banding = true;
  return TRUE;
  });
}

SURFOBJ* WINAPI EngLockSurface(HSURF hsurf) {
  return winplat::edge::call("EngLockSurface", nullptr, [&]() -> SURFOBJ * {
  auto s = find_surface(hsurf);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++s->locks;
  return &s->so;
  });
}

void WINAPI EngUnlockSurface(SURFOBJ* pso) {
  winplat::edge::run("EngUnlockSurface", [&] {
  if (auto s = surface_of(pso); s && s->locks > 0) --s->locks;
  });
}

BOOL WINAPI EngDeleteSurface(HSURF hsurf) {
  return winplat::edge::call("EngDeleteSurface", FALSE, [&]() -> BOOL {
  if (!remove_surface(hsurf)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
  });
}

namespace winplat {

std::optional<SurfaceState> QuerySurface(HSURF hsurf) {
  auto s = gdi::find_surface(hsurf);
  if (!s) return std::nullopt;
  return SurfaceState{s->so.iType, s->so.hdev, s->hooks, s->banding, s->locks};
}

std::vector<HSURF> SurfacesOfDevice(HDEV hdev) {
  std::vector<HSURF> out;
  for (const auto& s : gdi::surfaces_of(hdev)) out.push_back(s->so.hsurf);
  return out;
}

size_t LiveSurfaceCount() { return gdi::surface_count(); }

}  // namespace winplat
