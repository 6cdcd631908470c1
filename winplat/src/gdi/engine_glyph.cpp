// One-bit glyph rendering: GLYPHBITS rows are byte-padded, leftmost pixel in the high bit, and
// ptlOrigin is the bitmap's upper-left corner relative to the character origin on the baseline.
#include <ft2build.h>
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

#include "gdi/engine_font_impl.h"

namespace winplat::engine {
namespace {

GLYPHBITS* make_bits(GlyphEntry& e, LONG width, LONG rows) {
  size_t stride = size_t(width + 7) / 8;
  size_t bytes = offsetof(GLYPHBITS, aj) + std::max<size_t>(stride * size_t(rows), 1);
  e.storage.assign((bytes + 3) / 4, 0);
  auto* gb = reinterpret_cast<GLYPHBITS*>(e.storage.data());
  gb->sizlBitmap = SIZEL{width, rows};
  return gb;
}

void copy_rows(const FT_Bitmap& bm, GLYPHBITS* gb) {
  size_t stride = (bm.width + 7) / 8;
  for (unsigned r = 0; r < bm.rows; ++r) {
    const unsigned char* src = bm.pitch >= 0 ? bm.buffer + size_t(r) * unsigned(bm.pitch)
                                             : bm.buffer + size_t(bm.rows - 1 - r) * unsigned(-bm.pitch);
    std::memcpy(gb->aj + r * stride, src, stride);
  }
}

}  // namespace

std::unique_ptr<GlyphEntry> RenderGlyph(EngineFont::Impl& font, HGLYPH hg) {
  FT_GlyphSlot slot = font.face->glyph;
  if (FT_Load_Glyph(font.face, hg, FT_LOAD_TARGET_MONO)) return nullptr;
  if (font.embolden) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return nullptr;
  auto e = std::make_unique<GlyphEntry>();
  const FT_Bitmap& bm = slot->bitmap;
  bool blank = bm.width == 0 || bm.rows == 0;  // drivers are given a 1 x 1 blank for glyphs without ink
  LONG w = blank ? 1 : LONG(bm.width), h = blank ? 1 : LONG(bm.rows);
  LONG left = blank ? 0 : slot->bitmap_left, top = blank ? 0 : -slot->bitmap_top;
  GLYPHBITS* gb = make_bits(*e, w, h);
  gb->ptlOrigin = POINTL{left, top};
  if (!blank) copy_rows(bm, gb);
  GLYPHDATA& gd = e->data;
  gd.gdf.pgb = gb;
  gd.hg = hg;
  gd.fxD = FIX(slot->advance.x >> 2);  // 26.6 to 28.4
  gd.fxA = LTOFX(left);
  gd.fxAB = LTOFX(left + w);
  gd.fxInkTop = LTOFX(-top);
  gd.fxInkBottom = LTOFX(-top - h);
  gd.rclInk = RECTL{left, top, left + w, top + h};
  gd.ptqD.x.QuadPart = LONGLONG(slot->advance.x) << 26;  // 32.32
  gd.ptqD.y.QuadPart = 0;
  return e;
}

}  // namespace winplat::engine
