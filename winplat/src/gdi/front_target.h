// Where a device context's drawing goes: the driver's hooked Drv* entry on its device surface, or the
// engine on the bits behind it; and the clip objects, brushes and translations a call hands over.
#pragma once
#include <winddi.h>
#include <winplat/gdi_control.h>

#include <optional>

#include "gdi/bitmap_format.h"
#include "gdi/driver_module.h"
#include "gdi/engine_brush.h"
#include "gdi/engine_xlate.h"
#include "gdi/front_dc.h"

namespace winplat::front {

struct Target {
  SURFOBJ* so = nullptr;         // what a Drv* entry receives
  SURFOBJ* engine_so = nullptr;  // what the engine draws on when the call is not hooked
  FLONG hooks = 0;
  const gdi::DriverModule* driver = nullptr;
  engine::PaletteDesc palette;
  engine::BrushDevice brush_device;
  RECTL bounds{};

  // The driver's entry when the surface hooks the call and the driver's table has it.
  template <class F>
  F hooked(ULONG index, FLONG hook) const {
    return driver && (hooks & hook) ? driver->entry<F>(index) : nullptr;
  }
  ULONG format() const { return so->iBitmapFormat; }
};

// The DC's target; so is nullptr (ERROR_INVALID_HANDLE) when the DC has no surface to draw on.
Target TargetOf(Dc& dc);

// The DC's clip region and the surface, as GDI hands them over for a call that touches `extent`
// (exclusive right/bottom): trivial when nothing is cut, one rectangle, or a complex region. nullopt
// when nothing of `extent` is visible. `also` cuts the clip further (ETO_CLIPPED).
std::optional<EngineClip> ClipFor(const Dc& dc, const Target& t, const RECTL& extent, const RECTL* also = nullptr);

// A brush realised for the target: a solid colour (a dithered one where the device asks), a hatch or a
// pattern. Empty for BS_NULL.
class DrawBrush {
 public:
  DrawBrush(const Brush& brush, const Target& t, COLORREF bk);
  static DrawBrush Solid(COLORREF rgb, const Target& t);
  BRUSHOBJ* get() { return brush_ ? brush_->get() : nullptr; }

 private:
  DrawBrush() = default;
  std::optional<engine::EngineXlate> xlate_;
  std::optional<engine::EngineBrush> brush_;
};

// The foreground mix of a binary raster operation, used for the background too.
inline MIX MixOf(int rop2) { return MIX(rop2 | (rop2 << 8)); }

// A drawing call on the DC's target, under the DC's lock: FALSE when the handle is unknown, the DC has
// no surface, the call fails (f returns false) or runs out of memory.
template <class F>
BOOL DrawOnDc(HDC hdc, F f) {
  return WithDc(hdc, [&](Dc& dc) -> BOOL {
    Target t = TargetOf(dc);
    if (!t.so) return FALSE;
    return f(dc, t) ? TRUE : FALSE;
  });
}

RECTL Ordered(LONG l, LONG t, LONG r, LONG b);
bool Intersect(const RECTL& a, const RECTL& b, RECTL* out);

}  // namespace winplat::front
