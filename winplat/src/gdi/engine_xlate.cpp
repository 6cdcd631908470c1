// The engine's colour translation and XLATEOBJ_iXlate / XLATEOBJ_cGetPalette.
#include "base/api_edge.h"
#include "gdi/engine_xlate.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "gdi/engine_live_records.h"
#include "gdi/engine_objects.h"

namespace winplat::engine {

struct EngineXlate::State {
  XLATEOBJ xo{};
  std::vector<ULONG> table;
  std::optional<PaletteDesc> src, dst;
};

namespace {

LiveRecords<XLATEOBJ, EngineXlate::State>& registry() {
  static auto* r = new LiveRecords<XLATEOBJ, EngineXlate::State>;
  return *r;
}

int channel_shift(FLONG mask) { return mask ? std::countr_zero(mask) : 0; }

// A channel under `mask` widened (or narrowed) to 8 bits.
BYTE channel_of(ULONG pixel, FLONG mask) {
  if (!mask) return 0;
  ULONG v = (pixel & mask) >> channel_shift(mask), max = mask >> channel_shift(mask);
  return BYTE((v * 255 + max / 2) / max);
}

ULONG channel_to(BYTE v, FLONG mask) {
  if (!mask) return 0;
  ULONG max = mask >> channel_shift(mask);
  return ((ULONG(v) * max + 127) / 255) << channel_shift(mask);
}

EngineXlate::State* make(std::vector<ULONG> table, FLONG fl) {
  auto* s = new EngineXlate::State;
  s->table = std::move(table);
  s->xo.iUniq = gdi::next_uniq();
  s->xo.flXlate = fl;
  s->xo.cEntries = ULONG(s->table.size());
  s->xo.pulXlate = s->table.empty() ? nullptr : s->table.data();
  registry().add(&s->xo, s);
  return s;
}

}  // namespace

PaletteDesc PaletteDesc::Indexed(std::vector<ULONG> colors) {
  return PaletteDesc{PAL_INDEXED, std::move(colors), 0, 0, 0};
}
PaletteDesc PaletteDesc::Bitfields(FLONG r, FLONG g, FLONG b) { return PaletteDesc{PAL_BITFIELDS, {}, r, g, b}; }

std::optional<PaletteDesc> PaletteDesc::FromHandle(HPALETTE hpal) {
  auto p = gdi::find_palette(hpal);
  if (!p) return std::nullopt;
  return PaletteDesc{p->mode & (PAL_INDEXED | PAL_BITFIELDS | PAL_RGB | PAL_BGR), p->colors, p->red, p->green, p->blue};
}

PaletteDesc PaletteDesc::Default(ULONG format) {
  auto ramp = [](unsigned n) {
    std::vector<ULONG> c(n);
    for (unsigned i = 0; i < n; ++i) {
      ULONG v = i * 255 / (n - 1);
      c[i] = v | v << 8 | v << 16;
    }
    return c;
  };
  switch (format) {
    case BMF_1BPP:
      return Indexed({0x000000, 0xFFFFFF});
    case BMF_4BPP:
      return Indexed(ramp(16));
    case BMF_8BPP:
      return Indexed(ramp(256));
    case BMF_16BPP:
      return Bitfields(0x7C00, 0x03E0, 0x001F);
    default:
      return Of(PAL_BGR);
  }
}

COLORREF PaletteDesc::ToRgb(ULONG pixel) const {
  switch (mode) {
    case PAL_INDEXED:
      return pixel < colors.size() ? colors[pixel] & 0xFFFFFF : 0;
    case PAL_RGB:
      return pixel & 0xFFFFFF;
    case PAL_BITFIELDS:
      return RGB(channel_of(pixel, red), channel_of(pixel, green), channel_of(pixel, blue));
    default:
      return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
}

ULONG PaletteDesc::FromRgb(COLORREF rgb) const {
  switch (mode) {
    case PAL_INDEXED: {
      ULONG best = 0;
      long best_d = -1;
      for (ULONG i = 0; i < colors.size(); ++i) {
        long dr = long(GetRValue(colors[i])) - GetRValue(rgb), dg = long(GetGValue(colors[i])) - GetGValue(rgb);
        long db = long(GetBValue(colors[i])) - GetBValue(rgb), d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) best = i, best_d = d;
      }
      return best;
    }
    case PAL_RGB:
      return rgb & 0xFFFFFF;
    case PAL_BITFIELDS:
      return channel_to(GetRValue(rgb), red) | channel_to(GetGValue(rgb), green) | channel_to(GetBValue(rgb), blue);
    default:
      return ULONG(GetRValue(rgb)) << 16 | ULONG(GetGValue(rgb)) << 8 | GetBValue(rgb);
  }
}

EngineXlate::EngineXlate(State* state) : state_(state) {}
EngineXlate::EngineXlate(EngineXlate&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
EngineXlate::~EngineXlate() {
  if (!state_) return;
  registry().remove(&state_->xo);
  delete state_;
}
XLATEOBJ* EngineXlate::get() { return &state_->xo; }

EngineXlate EngineXlate::Identity() { return EngineXlate(make({}, XO_TRIVIAL)); }
EngineXlate EngineXlate::Table(std::vector<ULONG> table) { return EngineXlate(make(std::move(table), XO_TABLE)); }

EngineXlate EngineXlate::Between(const PaletteDesc& src, const PaletteDesc& dst) {
  std::vector<ULONG> table;
  for (ULONG c : src.mode == PAL_INDEXED ? src.colors : std::vector<ULONG>{})
    table.push_back(dst.FromRgb(c & 0xFFFFFF));
  State* s = make(std::move(table), src.mode == PAL_INDEXED ? XO_TABLE : 0);
  s->src = src;
  s->dst = dst;
  return EngineXlate(s);
}

ULONG Translate(XLATEOBJ* xlo, ULONG pixel) {
  if (!xlo || (xlo->flXlate & XO_TRIVIAL)) return pixel;
  if (xlo->flXlate & XO_TABLE) return xlo->pulXlate && pixel < xlo->cEntries ? xlo->pulXlate[pixel] : 0;
  auto* s = registry().find(xlo);
  return s && s->src && s->dst ? s->dst->FromRgb(s->src->ToRgb(pixel)) : pixel;
}

Translator::Translator(XLATEOBJ* xlo) {
  if (!xlo || (xlo->flXlate & XO_TRIVIAL)) return;
  if (xlo->flXlate & XO_TABLE) {
    kind_ = Kind::kTable;
    table_ = xlo->pulXlate;
    count_ = table_ ? xlo->cEntries : 0;
    return;
  }
  auto* s = registry().find(xlo);
  if (!s || !s->src || !s->dst) return;
  kind_ = Kind::kColour;
  src_ = *s->src;
  dst_ = *s->dst;
  last_in_ = 0;
  last_out_ = dst_.FromRgb(src_.ToRgb(0));
}

PaletteDesc SourcePalette(XLATEOBJ* xlo, ULONG src_format) {
  auto* s = registry().find(xlo);
  return s && s->src ? *s->src : PaletteDesc::Default(src_format);
}

std::optional<PaletteDesc> DestPalette(XLATEOBJ* xlo) {
  auto* s = registry().find(xlo);
  return s ? s->dst : std::nullopt;
}

}  // namespace winplat::engine

using namespace winplat::engine;

ULONG WINAPI XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
  return winplat::edge::always("XLATEOBJ_iXlate", {}, [&]() -> ULONG {
  if (!pxlo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  return Translate(pxlo, iColor);
  });
}

ULONG WINAPI XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
  return winplat::edge::call("XLATEOBJ_cGetPalette", 0, [&]() -> ULONG {
  auto* s = registry().find(pxlo);
  const std::optional<PaletteDesc>* pal = !s                                                     ? nullptr
                                          : (iPal == XO_SRCPALETTE || iPal == XO_SRCBITFIELDS)   ? &s->src
                                          : (iPal == XO_DESTPALETTE || iPal == XO_DESTBITFIELDS) ? &s->dst
                                                                                                 : nullptr;
  if (!pal || !*pal) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const PaletteDesc& p = **pal;
  std::vector<ULONG> entries = p.mode == PAL_INDEXED ? p.colors : std::vector<ULONG>{};
  if (iPal == XO_SRCBITFIELDS || iPal == XO_DESTBITFIELDS) {
    if (p.mode != PAL_BITFIELDS) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    entries = {p.red, p.green, p.blue};
  }
  if (!pPal) return ULONG(entries.size());
  ULONG n = std::min<ULONG>(cPal, ULONG(entries.size()));
  std::copy_n(entries.begin(), n, pPal);
  return n;
  });
}
