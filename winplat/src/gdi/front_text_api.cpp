// Text: ExtTextOutW/TextOutW through the engine's fonts and strings to DrvTextOut (EngTextOut when not
// hooked), GetTextExtentPoint32W and GetTextMetricsW.
#include <windows.h>
#include <wingdi.h>
#include <winplat/api/ddi_path.h>

#include "base/api_edge.h"
#include "gdi/engine_strobj.h"
#include "gdi/front_target.h"

using namespace winplat::front;
using winplat::engine::EngineFont;
using winplat::engine::EngineString;

namespace {

// Glyphs of a string with their pen positions (FIX, from the string's start) and the total advance.
struct Run {
  std::vector<HGLYPH> glyphs;
  std::vector<FIX> pen;
  FIX width = 0;
};

Run run_of(EngineFont& font, LPCWSTR s, UINT c, bool indices, const INT* dx) {
  Run r;
  for (UINT i = 0; i < c; ++i) {
    char32_t ch = s[i];
    bool pair = !indices && ch >= 0xD800 && ch < 0xDC00 && i + 1 < c && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000;
    if (pair) ch = 0x10000 + ((ch - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    HGLYPH hg = indices ? HGLYPH(ch) : font.GlyphOf(ch);
    GLYPHDATA* gd = font.Glyph(hg);
    r.glyphs.push_back(hg);
    r.pen.push_back(r.width);
    r.width += dx ? LTOFX(dx[i]) : (gd ? gd->fxD : 0);
    if (pair) ++i;
  }
  return r;
}

// The DC's selected font opened; nullptr (last error set) when no face serves it.
EngineFont* font_of(Dc& dc) { return dc.s.font.object->font->Open(); }

// The baseline origin of the string for the DC's text alignment.
POINTL origin_of(const DcState& s, const EngineFont& f, LONG x, LONG y, LONG width) {
  UINT v = s.text_align & TA_BASELINE, h = s.text_align & TA_CENTER;
  LONG base = v == TA_BASELINE ? y : v == TA_BOTTOM ? y - f.descent() : y + f.ascent();
  LONG left = h == TA_RIGHT ? x - width : h == TA_CENTER ? x - width / 2 : x;
  return POINTL{left, base};
}

BOOL text_out(Dc& dc, int x, int y, UINT options, const RECT* rect, LPCWSTR s, UINT c, const INT* dx) {
  Target t = TargetOf(dc);
  EngineFont* font = t.so ? font_of(dc) : nullptr;
  if (!font) return FALSE;
  bool update = dc.s.text_align & TA_UPDATECP;
  if (update) x = dc.s.pos.x, y = dc.s.pos.y;
  Run run = run_of(*font, s, c, options & ETO_GLYPH_INDEX, dx);
  LONG width = FXTOLROUND(run.width);
  POINTL o = origin_of(dc.s, *font, x, y, width);
  if (update) dc.s.pos.x = (dc.s.text_align & TA_CENTER) == TA_RIGHT ? o.x : o.x + width;
  std::vector<POINTL> origins;
  for (FIX p : run.pen) origins.push_back(POINTL{o.x + FXTOLROUND(p), o.y});
  RECTL box{o.x, o.y - font->ascent(), o.x + width, o.y + font->descent()};
  std::optional<RECTL> opaque;
  if ((options & ETO_OPAQUE) && rect)
    opaque = Ordered(rect->left, rect->top, rect->right, rect->bottom);
  else if (dc.s.bk_mode == OPAQUE && c)
    opaque = box;
  RECTL given = rect ? Ordered(rect->left, rect->top, rect->right, rect->bottom) : RECTL{};
  RECTL extent = opaque ? RECTL{std::min(box.left, opaque->left), std::min(box.top, opaque->top),
                                std::max(box.right, opaque->right), std::max(box.bottom, opaque->bottom)}
                        : box;
  auto clip = ClipFor(dc, t, extent, (options & ETO_CLIPPED) && rect ? &given : nullptr);
  if (!clip || (!c && !opaque)) return TRUE;
  std::u16string text = c && !(options & ETO_GLYPH_INDEX) ? std::u16string(s, c) : std::u16string();
  EngineString str(*font, std::move(run.glyphs), std::move(origins), std::move(text),
                   dx ? 0 : SO_FLAG_DEFAULT_PLACEMENT);
  DrawBrush fore = DrawBrush::Solid(dc.s.text, t), back = DrawBrush::Solid(dc.s.bk, t);
  POINTL org{dc.s.brush_org.x, dc.s.brush_org.y};
  RECTL* pop = opaque ? &*opaque : nullptr;
  MIX mix = MixOf(R2_COPYPEN);
  if (auto f = t.hooked<PFN_DrvTextOut>(INDEX_DrvTextOut, HOOK_TEXTOUT))
    return f(t.so, str.get(), font->get(), clip->get(), nullptr, pop, fore.get(), back.get(), &org, mix);
  return EngTextOut(t.engine_so, str.get(), font->get(), clip->get(), nullptr, pop, fore.get(), back.get(), &org, mix);
}

}  // namespace

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx) {
  return winplat::edge::call("ExtTextOutW", FALSE, [&]() -> BOOL {
  if (c && !lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDc(hdc, [&](Dc& dc) { return text_out(dc, x, y, options, lprect, lpString, c, lpDx); });
  });
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c) {
  return winplat::edge::call("TextOutW", FALSE, [&]() -> BOOL {
  if (c < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, UINT(c), nullptr);
  });
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  return winplat::edge::call("GetTextExtentPoint32W", FALSE, [&]() -> BOOL {
  if (c < 0 || !psizl || (c && !lpString)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDc(hdc, [&](Dc& dc) {
    EngineFont* font = font_of(dc);
    if (!font) return FALSE;
    Run run = run_of(*font, lpString, UINT(c), false, nullptr);
    *psizl = SIZE{FXTOLROUND(run.width), font->ascent() + font->descent()};
    return TRUE;
  });
  });
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  return winplat::edge::call("GetTextMetricsW", FALSE, [&]() -> BOOL {
  if (!lptm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return WithDc(hdc, [&](Dc& dc) {
    EngineFont* font = font_of(dc);
    if (!font) return FALSE;
    const LOGFONTW& lf = dc.s.font.object->font->lf;
    auto advance = [&](char32_t ch) {
      GLYPHDATA* gd = font->Glyph(font->GlyphOf(ch));
      return gd ? FXTOLROUND(gd->fxD) : 0;
    };
    TEXTMETRICW tm{};
    tm.tmAscent = font->ascent();
    tm.tmDescent = font->descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = lf.lfHeight < 0 ? std::max<LONG>(0, tm.tmHeight + lf.lfHeight) : 0;
    tm.tmAveCharWidth = advance(U'x');
    tm.tmMaxCharWidth = std::max(advance(U'W'), advance(U'M'));
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = 0x06;  // a variable-pitch outline font
    tm.tmCharSet = lf.lfCharSet;
    *lptm = tm;
    return TRUE;
  });
  });
}
