#include "gdi/front_blit.h"

#include <winplat/api/ddi_blt.h>

#include <cstdlib>

namespace winplat::front {
namespace {

bool uses_pattern(ULONG code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
bool uses_source(ULONG code) { return ((code >> 2) & 0x33) != (code & 0x33); }

struct Call {
  const Target& t;
  SURFOBJ* src;
  CLIPOBJ* clip;
  XLATEOBJ* xlo;
  RECTL* dst;
  RECTL* src_rect;
  BRUSHOBJ* brush;
  POINTL* org;
  COLORADJUSTMENT* ca;
  ULONG mode;
  ROP4 rop;
};

BOOL same_size(Call& c) {
  POINTL at{c.src_rect ? c.src_rect->left : 0, c.src_rect ? c.src_rect->top : 0};
  POINTL* pt = c.src ? &at : nullptr;
  bool copy = c.src && c.rop == 0xCCCC;
  if (copy) {
    if (auto f = c.t.hooked<PFN_DrvCopyBits>(INDEX_DrvCopyBits, HOOK_COPYBITS))
      return f(c.t.so, c.src, c.clip, c.xlo, c.dst, pt);
  }
  if (auto f = c.t.hooked<PFN_DrvBitBlt>(INDEX_DrvBitBlt, HOOK_BITBLT))
    return f(c.t.so, c.src, nullptr, c.clip, c.xlo, c.dst, pt, nullptr, c.brush, c.org, c.rop);
  if (copy) return EngCopyBits(c.t.engine_so, c.src, c.clip, c.xlo, c.dst, pt);
  return EngBitBlt(c.t.engine_so, c.src, nullptr, c.clip, c.xlo, c.dst, pt, nullptr, c.brush, c.org, c.rop);
}

BOOL stretched(Call& c) {
  if (c.rop == 0xCCCC) {
    if (auto f = c.t.hooked<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt, HOOK_STRETCHBLT))
      return f(c.t.so, c.src, nullptr, c.clip, c.xlo, c.ca, c.org, c.dst, c.src_rect, nullptr, c.mode);
    return EngStretchBlt(c.t.engine_so, c.src, nullptr, c.clip, c.xlo, c.ca, c.org, c.dst, c.src_rect, nullptr, c.mode);
  }
  if (auto f = c.t.hooked<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP))
    return f(c.t.so, c.src, nullptr, c.clip, c.xlo, c.ca, c.org, c.dst, c.src_rect, nullptr, c.mode, c.brush, c.rop);
  return EngStretchBltROP(c.t.engine_so, c.src, nullptr, c.clip, c.xlo, c.ca, c.org, c.dst, c.src_rect, nullptr, c.mode,
                          c.brush, c.rop);
}

}  // namespace

std::optional<BlitSource> MemorySource(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return std::nullopt;
  std::lock_guard g(dc->lock);
  if (dc->printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  Bitmap& bm = *dc->s.bitmap.object->bitmap;
  return BlitSource{bm.surface(), bm.palette, bm.bpp == 1 && !bm.dib_section};
}

bool Blit(Dc& dc, const Target& t, const BlitSource& src, RECTL dst, RECTL src_rect, DWORD rop) {
  RECTL extent = Ordered(dst.left, dst.top, dst.right, dst.bottom);
  if (extent.left == extent.right || extent.top == extent.bottom) return true;
  bool same = src.so ? dst.right - dst.left == src_rect.right - src_rect.left &&
                           dst.bottom - dst.top == src_rect.bottom - src_rect.top
                     : true;
  // A same-size destination never overhangs the surface; the source point moves with its edges.
  if (same) {
    RECTL inside;
    if (!Intersect(extent, t.bounds, &inside)) return true;
    src_rect.left += inside.left - dst.left, src_rect.top += inside.top - dst.top;
    dst = extent = inside;
  }
  auto clip = ClipFor(dc, t, extent);
  if (!clip) return true;  // nothing visible
  ROP4 rop4 = Rop4Of(rop);
  ULONG code = rop4 & 0xFF;
  std::optional<DrawBrush> brush;
  if (uses_pattern(code))
    brush.emplace(dc.s.brush.object ? DrawBrush(dc.s.brush.object->brush, t, dc.s.bk) : DrawBrush::Solid(0, t));
  std::optional<engine::EngineXlate> xlate;
  bool with_source = src.so && uses_source(code);
  if (with_source)
    xlate.emplace(engine::EngineXlate::Between(
        src.mono ? engine::PaletteDesc::Indexed({dc.s.text & 0xFFFFFF, dc.s.bk & 0xFFFFFF}) : src.palette, t.palette));
  POINTL org{dc.s.brush_org.x, dc.s.brush_org.y};
  COLORADJUSTMENT ca = dc.s.ca;
  Call c{t,
         with_source ? src.so : nullptr,
         clip->get(),
         xlate ? xlate->get() : nullptr,
         &dst,
         with_source ? &src_rect : nullptr,
         brush ? brush->get() : nullptr,
         &org,
         &ca,
         ULONG(dc.s.stretch),
         rop4};
  return (same ? same_size(c) : stretched(c)) != FALSE;
}

}  // namespace winplat::front
