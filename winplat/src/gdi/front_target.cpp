#include "gdi/front_target.h"

#include <algorithm>

#include "gdi/clip_region.h"
#include "gdi/front_printer_link.h"
#include "gdi/front_region.h"

namespace winplat::front {
namespace {

engine::PaletteDesc device_palette(const gdi::Pdev& pdev, ULONG format) {
  if (auto p = engine::PaletteDesc::FromHandle(pdev.dev_info().hpalDefault)) return *p;
  return engine::PaletteDesc::Default(format);
}

Target printer_target(PrinterDC& printer) {
  Target t;
  PrinterLink link = LinkOf(&printer);
  t.so = printer.surface();
  if (!t.so || !link.pdev) return Target{};
  t.driver = link.driver;
  auto state = QuerySurface(t.so->hsurf);
  t.hooks = state ? state->hooks : 0;
  t.engine_so = printer.band_bitmap();
  t.palette = device_palette(*link.pdev, t.so->iBitmapFormat);
  t.brush_device = engine::BrushDeviceOf(*link.driver, *link.pdev);
  return t;
}

Target memory_target(Dc& dc) {
  Target t;
  Bitmap& bm = *dc.s.bitmap.object->bitmap;
  t.so = t.engine_so = bm.surface();
  t.palette = bm.palette;
  return t;
}

}  // namespace

RECTL Ordered(LONG l, LONG t, LONG r, LONG b) {
  return RECTL{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

bool Intersect(const RECTL& a, const RECTL& b, RECTL* out) {
  RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return false;
  if (out) *out = r;
  return true;
}

Target TargetOf(Dc& dc) {
  Target t = dc.printer ? printer_target(*dc.printer) : memory_target(dc);
  if (!t.so) {
    SetLastError(ERROR_INVALID_HANDLE);
    return t;
  }
  t.bounds = RECTL{0, 0, t.so->sizlBitmap.cx, t.so->sizlBitmap.cy};
  return t;
}

namespace {

std::optional<EngineClip> clip_of(bool has_clip, const std::vector<RECTL>& clip, const Target& t, const RECTL& extent) {
  RECTL seen;
  if (!Intersect(extent, t.bounds, &seen)) return std::nullopt;
  auto whole = [&](const RECTL& r) {
    return r.left == extent.left && r.top == extent.top && r.right == extent.right && r.bottom == extent.bottom;
  };
  // As GDI hands it over: nothing cut is trivial, else the visible part of the call's extent.
  if (!has_clip) return whole(seen) ? EngineClip::Trivial(t.bounds) : EngineClip::Rect(seen);
  std::vector<RECTL> parts;
  for (const RECTL& r : clip) {
    RECTL in;
    if (Intersect(r, seen, &in)) parts.push_back(in);
  }
  if (parts.empty()) return std::nullopt;
  if (parts.size() == 1) return whole(parts[0]) ? EngineClip::Trivial(t.bounds) : EngineClip::Rect(parts[0]);
  return EngineClip::Region(parts);
}

}  // namespace

std::optional<EngineClip> ClipFor(const Dc& dc, const Target& t, const RECTL& extent, const RECTL* also) {
  if (!also) return clip_of(dc.s.has_clip, dc.s.clip, t, extent);
  std::vector<RECTL> cut = dc.s.has_clip ? IntersectAll(dc.s.clip, {*also}) : std::vector<RECTL>{*also};
  return clip_of(true, cut, t, extent);
}

DrawBrush::DrawBrush(const Brush& b, const Target& t, COLORREF bk) {
  switch (b.style) {
    case BS_SOLID:
      brush_.emplace(engine::EngineBrush::Solid(b.color, t.palette, t.format(), t.brush_device));
      break;
    case BS_HATCHED:
      brush_.emplace(engine::EngineBrush::Hatch(b.hatch, t.palette.FromRgb(b.color), t.palette.FromRgb(bk), nullptr,
                                                nullptr, t.brush_device));
      break;
    case BS_PATTERN:
      if (SURFOBJ* pattern = b.pattern ? b.pattern->surface() : nullptr) {
        xlate_.emplace(engine::EngineXlate::Between(b.pattern->palette, t.palette));
        brush_.emplace(engine::EngineBrush::Pattern(pattern, xlate_->get(), t.brush_device));
      }
      break;
    default:
      break;
  }
}

DrawBrush DrawBrush::Solid(COLORREF rgb, const Target& t) {
  DrawBrush d;
  d.brush_.emplace(engine::EngineBrush::Solid(rgb, t.palette, t.format(), t.brush_device));
  return d;
}

}  // namespace winplat::front
