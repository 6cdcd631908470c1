// Engine brushes and the driver's realisations: BRUSHOBJ_pvAllocRbrush and BRUSHOBJ_pvGetRbrush.
#include "base/api_edge.h"
#include "gdi/engine_brush.h"

#include <winplat/api/ddi_blt.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "gdi/driver_module.h"
#include "gdi/engine_halftone.h"
#include "gdi/engine_live_records.h"
#include "gdi/engine_pixels.h"
#include "gdi/pdev.h"

namespace winplat::engine {

struct EngineBrush::State {
  BRUSHOBJ bo{};
  std::optional<BrushPattern> pattern;
  BrushDevice dev;
  // What DrvRealizeBrush is called with.
  SURFOBJ* pattern_so = nullptr;
  XLATEOBJ* xlo = nullptr;
  ULONG hatch = 0xFFFFFFFF;
  bool dither = false;  // a solid colour the driver dithers: no pattern surface
  bool can_realize = false;
  bool realizing = false;
  std::unique_ptr<uint8_t[]> pending, realization;
};

namespace {

LiveRecords<BRUSHOBJ, EngineBrush::State>& registry() {
  static auto* r = new LiveRecords<BRUSHOBJ, EngineBrush::State>;
  return *r;
}

EngineBrush::State* make(ULONG solid, const BrushDevice& dev) {
  auto* s = new EngineBrush::State;
  s->bo.iSolidColor = solid;
  s->dev = dev;
  registry().add(&s->bo, s);
  return s;
}

BrushPattern dither_of(COLORREF rgb, const PaletteDesc& dst, ULONG dst_format) {
  if (dst_format != BMF_1BPP) return BrushPattern{1, 1, {dst.FromRgb(rgb)}, {}};
  BrushPattern p{8, 8, std::vector<ULONG>(64), {}};
  ULONG white = dst.FromRgb(0xFFFFFF), black = dst.FromRgb(0);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) p.pixels[size_t(y * 8 + x)] = HalftoneWhite(GreyOf(rgb), x, y, {0, 0}) ? white : black;
  return p;
}

bool hatch_line(ULONG style, LONG x, LONG y) {
  bool h = y == 0, v = x == 0, f = x == y, b = x + y == 7;
  switch (style) {
    case HS_HORIZONTAL:
      return h;
    case HS_VERTICAL:
      return v;
    case HS_FDIAGONAL:
      return f;
    case HS_BDIAGONAL:
      return b;
    case HS_CROSS:
      return h || v;
    default:
      return f || b;
  }
}

// Drivers that allocate for a brush the engine did not make keep one allocation per brush record.
std::mutex foreign_lock;
std::map<const BRUSHOBJ*, std::unique_ptr<uint8_t[]>>& foreign() {
  static auto* m = new std::map<const BRUSHOBJ*, std::unique_ptr<uint8_t[]>>;
  return *m;
}

}  // namespace

BrushDevice BrushDeviceOf(const gdi::DriverModule& driver, const gdi::Pdev& pdev) {
  return BrushDevice{driver.entry<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush), pdev.surface(),
                     (pdev.dev_info().flGraphicsCaps & GCAPS_DITHERONREALIZE) != 0};
}

EngineBrush::EngineBrush(State* state) : state_(state) {}
EngineBrush::EngineBrush(EngineBrush&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
EngineBrush::~EngineBrush() {
  if (!state_) return;
  registry().remove(&state_->bo);
  delete state_;
}
BRUSHOBJ* EngineBrush::get() { return &state_->bo; }

EngineBrush EngineBrush::Solid(COLORREF rgb, const PaletteDesc& dst, ULONG dst_format, const BrushDevice& dev) {
  rgb &= 0xFFFFFF;
  if (!dev.dither_on_realize) return EngineBrush(make(dst.FromRgb(rgb), dev));
  // A colour that is exactly a palette entry is solid with that index; the driver may still ask for
  // the dithered realisation.
  ULONG index = dst.FromRgb(rgb);
  State* s = make(dst.ToRgb(index) == rgb ? index : 0xFFFFFFFF, dev);
  s->pattern = dither_of(rgb, dst, dst_format);
  s->hatch = RB_DITHERCOLOR | rgb;
  s->dither = true;
  s->can_realize = dev.realize != nullptr;
  return EngineBrush(s);
}

EngineBrush EngineBrush::Pattern(SURFOBJ* pattern, XLATEOBJ* xlo, const BrushDevice& dev) {
  State* s = make(0xFFFFFFFF, dev);
  if (auto px = Pixels::Of(pattern)) {
    BrushPattern p{px->size.cx, px->size.cy, {}, {}};
    for (LONG y = 0; y < p.cy; ++y)
      for (LONG x = 0; x < p.cx; ++x) p.pixels.push_back(Translate(xlo, px->get(x, y)));
    s->pattern = std::move(p);
  }
  s->pattern_so = pattern;
  s->xlo = xlo;
  s->can_realize = dev.realize != nullptr && pattern;
  return EngineBrush(s);
}

EngineBrush EngineBrush::Hatch(ULONG style, ULONG fore, ULONG back, SURFOBJ* hatch_surface, XLATEOBJ* xlo,
                               const BrushDevice& dev) {
  State* s = make(0xFFFFFFFF, dev);
  BrushPattern p{8, 8, {}, {}};
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) {
      bool line = hatch_line(style, x, y);
      p.pixels.push_back(line ? fore : back);
      p.fore.push_back(line);
    }
  s->pattern = std::move(p);
  s->pattern_so = hatch_surface;
  s->xlo = xlo;
  s->hatch = style;
  s->can_realize = dev.realize != nullptr && hatch_surface;
  return EngineBrush(s);
}

const BrushPattern* EnginePattern(const BRUSHOBJ* bo) {
  auto* s = registry().find(bo);
  return s && s->pattern ? &*s->pattern : nullptr;
}

std::optional<BrushSource> BrushSourceOf(BRUSHOBJ* bo, const POINTL* org) {
  if (!bo) return std::nullopt;
  BrushSource b;
  if (org) b.org = *org;
  if (bo->iSolidColor != 0xFFFFFFFF)
    b.solid = bo->iSolidColor;
  else if (!(b.pattern = EnginePattern(bo)))
    return std::nullopt;
  return b;
}

}  // namespace winplat::engine

using namespace winplat::engine;

PVOID WINAPI BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
  return winplat::edge::call("BRUSHOBJ_pvAllocRbrush", nullptr, [&]() -> PVOID {
  if (!pbo || !cj) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[cj]());
  if (!bytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  PVOID p = bytes.get();
  if (auto* s = registry().find(pbo)) {
    s->pending = std::move(bytes);
    return p;
  }
  {
    std::lock_guard g(foreign_lock);
    foreign()[pbo] = std::move(bytes);
  }
  return p;
  });
}

// The driver realises the brush the first time it asks for the realisation; a refusal leaves none,
// and a later call asks again.
PVOID WINAPI BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
  return winplat::edge::call("BRUSHOBJ_pvGetRbrush", nullptr, [&]() -> PVOID {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  auto* s = registry().find(pbo);
  if (!s || !s->can_realize || s->realizing) return nullptr;
  s->realizing = true;
  BOOL ok = s->dev.realize(pbo, s->dev.target, s->dither ? nullptr : s->pattern_so, nullptr, s->xlo, s->hatch);
  s->realizing = false;
  if (ok && s->pending) {
    s->realization = std::move(s->pending);
    pbo->pvRbrush = s->realization.get();
  }
  s->pending.reset();
  return pbo->pvRbrush;
  });
}
