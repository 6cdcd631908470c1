// EngBitBlt and EngCopyBits: any ROP4 of pattern, source and destination under a clip object.
#include "base/api_edge.h"
#include "gdi/engine_blt.h"

#include <winplat/api/ddi_blt.h>

#include <vector>

#include "gdi/engine_blt_clip.h"
#include "gdi/engine_record.h"
#include "gdi/engine_xlate.h"

namespace winplat::engine {
namespace {

bool bad_input() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

struct SourceView {
  Pixels px;
  POINTL shift;  // source = destination + shift
  Translator xlate;
  std::vector<ULONG> copy;  // a snapshot of the source area when it shares bits with the destination
  RECTL copied{};

  ULONG at(LONG x, LONG y) const {
    LONG sx = x + shift.x, sy = y + shift.y;
    if (!copy.empty())
      return copy[size_t(y - copied.top) * size_t(copied.right - copied.left) + size_t(x - copied.left)];
    return xlate(px.get(sx, sy));
  }
  void snapshot(const RECTL& area) {
    copied = area;
    copy.reserve(size_t(area.right - area.left) * size_t(area.bottom - area.top));
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x) copy.push_back(xlate(px.get(x + shift.x, y + shift.y)));
  }
};

// 1 bpp onto 1 bpp with a pattern that repeats whole bytes and no mask: eight pixels per step, the
// source bits gathered to the destination's byte boundaries.
struct ByteBlit {
  const Pixels& dst;
  const Pixels* src;  // nullptr: the ROP reads no source
  POINTL shift;
  uint8_t on0, on1;  // the destination byte for a source byte of all 0 / all 1 bits
  const BrushSource& brush;
  uint8_t rop;

  uint8_t fetch(const uint8_t* row, LONG k) const { return k >= 0 && k < (src->size.cx + 7) / 8 ? row[k] : 0; }
  uint8_t source_byte(const uint8_t* row, LONG sx0) const {
    LONG k = sx0 >> 3, o = sx0 & 7;
    uint8_t b = uint8_t(o ? (fetch(row, k) << o) | (fetch(row, k + 1) >> (8 - o)) : fetch(row, k));
    return uint8_t((b & on1) | (~b & on0));
  }
  void run(const RECTL& r) const {
    RunBytes(dst, r, brush, [&](LONG y, LONG i, uint8_t pat, uint8_t old) {
      uint8_t s = src ? source_byte(src->row(y + shift.y), i * 8 + shift.x) : 0;
      return Rop3(rop, pat, s, old);
    });
  }
};

bool bit_blt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* msk, CLIPOBJ* clip, XLATEOBJ* xlo, const RECTL* rect,
             const POINTL* src_at, const POINTL* msk_at, BRUSHOBJ* bo, const POINTL* brush_org, ROP4 rop4) {
  auto dst = Pixels::Of(trg);
  Rop4 rop(rop4);
  if (!dst || !rect) return bad_input();
  RECTL area = Intersect(*rect, dst->bounds());
  BrushSource brush;
  if (rop.uses_pattern()) {
    auto b = BrushSourceOf(bo, brush_org);
    if (!b) return bad_input();
    brush = *b;
  }
  std::optional<SourceView> source;
  if (rop.uses_source()) {
    auto spx = Pixels::Of(src);
    if (!spx || !src_at) return bad_input();
    POINTL shift{src_at->x - rect->left, src_at->y - rect->top};
    area = Intersect(area, RECTL{-shift.x, -shift.y, spx->size.cx - shift.x, spx->size.cy - shift.y});
    source.emplace(SourceView{*spx, shift, Translator(xlo), {}, {}});
    if (spx->scan0 == dst->scan0 && !IsEmpty(area)) source->snapshot(area);
  }
  std::optional<Pixels> mask = rop.needs_mask() ? Pixels::Of(msk) : std::nullopt;
  if (mask && mask->bpp != 1) return bad_input();
  POINTL mshift{msk_at ? msk_at->x - rect->left : -rect->left, msk_at ? msk_at->y - rect->top : -rect->top};
  auto mask_at = [&](LONG x, LONG y) -> std::optional<bool> {
    if (!mask) return std::nullopt;
    LONG mx = x + mshift.x, my = y + mshift.y;
    if (mx < 0 || my < 0 || mx >= mask->size.cx || my >= mask->size.cy) return true;
    return mask->get(mx, my) != 0;
  };
  if (IsEmpty(area)) return true;
  if (dst->bpp == 1 && !rop.needs_mask() && BytePattern(brush) &&
      (!source || (source->px.bpp == 1 && source->copy.empty()))) {
    Translator t(xlo);
    ByteBlit blit{*dst,
                  source ? &source->px : nullptr,
                  source ? source->shift : POINTL{0, 0},
                  uint8_t(t(0) & 1 ? 0xFF : 0),
                  uint8_t(t(1) & 1 ? 0xFF : 0),
                  brush,
                  rop.fore};
    for (const RECTL& r : ClipRects(clip, area)) blit.run(r);
    Touch(trg);
    return true;
  }
  auto source_at = [&](LONG x, LONG y) { return source ? source->at(x, y) : 0; };
  if (!IsEmpty(area))
    for (const RECTL& r : ClipRects(clip, area)) RunRop(*dst, r, rop, brush, source_at, mask_at);
  Touch(trg);
  return true;
}

}  // namespace
}  // namespace winplat::engine

using namespace winplat::engine;

BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                      POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4) {
  return winplat::edge::call("EngBitBlt", FALSE, [&]() -> BOOL {
  RecordedCall rec("EngBitBlt", psoTrg, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.mask = psoMask, c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclTrg);
    c.srcPoint = Copied(pptlSrc), c.brush = pbo, c.rop = rop4;
  });
  return rec.Run(
      [&] { return bit_blt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4); });
  });
}

BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc) {
  return winplat::edge::call("EngCopyBits", FALSE, [&]() -> BOOL {
  RecordedCall rec("EngCopyBits", psoDest, [&](winplat::EngineCall& c) {
    c.src = psoSrc, c.clip = pco, c.xlate = pxlo, c.destRect = Copied(prclDest), c.srcPoint = Copied(pptlSrc);
  });
  if (!psoSrc || !pptlSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return rec(EngBitBlt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC));
  });
}
