// Engine strings and their enumeration: STROBJ_vEnumStart, STROBJ_bEnum, STROBJ_bEnumPositionsOnly.
#include "base/api_edge.h"
#include "gdi/engine_strobj.h"

#include <algorithm>

#include "gdi/engine_live_records.h"

namespace winplat::engine {
namespace {

// Glyphs per STROBJ_bEnum batch; drivers loop until FALSE.
constexpr size_t kBatch = 32;

LiveRecords<STROBJ, EngineString>& live() {
  static auto* r = new LiveRecords<STROBJ, EngineString>;
  return *r;
}

void widen(RECTL& r, const RECTL& add, bool& first) {
  if (first) r = add;
  first = false;
  r.left = std::min(r.left, add.left);
  r.top = std::min(r.top, add.top);
  r.right = std::max(r.right, add.right);
  r.bottom = std::max(r.bottom, add.bottom);
}

bool one_baseline(const std::vector<GLYPHPOS>& gp) {
  for (size_t i = 1; i < gp.size(); ++i)
    if (gp[i].ptl.y != gp[0].ptl.y || gp[i].ptl.x < gp[i - 1].ptl.x) return false;
  return true;
}

std::vector<char32_t> code_points(std::u16string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

}  // namespace

struct EngineString::Impl {
  STROBJ so{};
  EngineFont* font = nullptr;
  std::vector<GLYPHPOS> pos;
  std::u16string text;
  size_t next = 0;
};

EngineString::EngineString(EngineFont& font, std::vector<HGLYPH> glyphs, std::vector<POINTL> origins,
                           std::u16string text, FLONG accel)
    : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.font = &font;
  d.text = std::move(text);
  size_t n = std::min(glyphs.size(), origins.size());
  bool first = true;
  RECTL box{};
  for (size_t i = 0; i < n; ++i) {
    GLYPHDATA* gd = font.Glyph(glyphs[i]);
    POINTL o = origins[i];
    d.pos.push_back(GLYPHPOS{glyphs[i], gd ? &gd->gdf : nullptr, o});
    LONG advance = gd ? FXTOLROUND(gd->fxD) : 0;
    widen(box, RECTL{o.x, o.y - font.ascent(), o.x + advance, o.y + font.descent()}, first);
    if (gd)
      widen(box, RECTL{o.x + gd->rclInk.left, o.y + gd->rclInk.top, o.x + gd->rclInk.right, o.y + gd->rclInk.bottom},
            first);
  }
  d.so.cGlyphs = ULONG(d.pos.size());
  d.so.flAccel = accel | (one_baseline(d.pos) ? SO_HORIZONTAL : 0);
  d.so.rclBkGround = box;
  d.so.pgp = d.pos.empty() ? nullptr : d.pos.data();
  d.so.pwszOrg = d.text.empty() ? nullptr : d.text.data();
  live().add(&d.so, this);
}

EngineString::~EngineString() { live().remove(&impl_->so); }

std::unique_ptr<EngineString> EngineString::Layout(EngineFont& font, std::u16string_view text, POINTL origin) {
  std::vector<HGLYPH> glyphs;
  std::vector<POINTL> origins;
  FIX pen = 0;
  for (char32_t c : code_points(text)) {
    HGLYPH hg = font.GlyphOf(c);
    GLYPHDATA* gd = font.Glyph(hg);
    glyphs.push_back(hg);
    origins.push_back(POINTL{origin.x + FXTOLROUND(pen), origin.y});
    pen += gd ? gd->fxD : 0;
  }
  return std::make_unique<EngineString>(font, std::move(glyphs), std::move(origins), std::u16string(text),
                                        SO_FLAG_DEFAULT_PLACEMENT);
}

STROBJ* EngineString::get() { return &impl_->so; }
EngineFont& EngineString::font() { return *impl_->font; }
EngineString* EngineString::From(const STROBJ* so) { return so ? live().find(so) : nullptr; }

}  // namespace winplat::engine

using winplat::engine::EngineString;

void WINAPI STROBJ_vEnumStart(STROBJ* pstro) {
  winplat::edge::run("STROBJ_vEnumStart", [&] {
  if (auto* s = EngineString::From(pstro)) s->impl().next = 0;
  });
}

BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return winplat::edge::call("STROBJ_bEnum", FALSE, [&]() -> BOOL {
  auto* s = EngineString::From(pstro);
  if (!s || !pc || !ppgpos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return BOOL(DDI_ERROR);
  }
  auto& d = s->impl();
  size_t n = std::min(winplat::engine::kBatch, d.pos.size() - d.next);
  *pc = ULONG(n);
  *ppgpos = n ? d.pos.data() + d.next : nullptr;
  d.next += n;
  return d.next < d.pos.size();
  });
}

BOOL WINAPI STROBJ_bEnumPositionsOnly(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  return winplat::edge::call("STROBJ_bEnumPositionsOnly", FALSE, [&]() -> BOOL {
  return STROBJ_bEnum(pstro, pc, ppgpos);
  });
}
