// Opening engine fonts: the face file, the pixel size from a LOGFONT height, the cell metrics.
#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H

#include <cmath>

#include "gdi/engine_font_impl.h"
#include "gdi/engine_live_records.h"
#include "gdi/engine_objects.h"

namespace winplat::engine {
namespace {

constexpr LONG kDefaultCharHeight = 12;
constexpr LONG kMaxHeight = 16384;  // a glyph bitmap of that size already takes 32 MB

LiveRecords<FONTOBJ, EngineFont>& live() {
  static auto* r = new LiveRecords<FONTOBJ, EngineFont>;
  return *r;
}

// The cell of a TrueType face in font units: the Windows ascent and descent of its OS/2 table.
void cell_units(FT_Face face, double& ascent, double& descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ascent = os2 ? os2->usWinAscent : face->ascender;
  descent = os2 ? os2->usWinDescent : -face->descender;
  if (ascent + descent <= 0) ascent = face->units_per_EM, descent = 0;
}

bool set_size(EngineFont::Impl& d, LONG height) {
  double asc = 0, desc = 0;
  cell_units(d.face, asc, desc);
  double em = height < 0   ? -double(height)
              : height > 0 ? double(height) * d.face->units_per_EM / (asc + desc)
                           : kDefaultCharHeight;
  FT_UInt pixels = FT_UInt(std::max(1L, std::lround(em)));
  if (FT_Set_Pixel_Sizes(d.face, 0, pixels)) return false;
  d.ascent = LONG(std::lround(asc * pixels / d.face->units_per_EM));
  d.descent = LONG(std::lround(desc * pixels / d.face->units_per_EM));
  d.fo.cxMax = ULONG(d.face->size->metrics.max_advance >> 6);
  d.fo.ulStyleSize = pixels;
  return true;
}

}  // namespace

EngineFont::Impl::~Impl() {
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

EngineFont::EngineFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { live().add(&impl_->fo, this); }
EngineFont::~EngineFont() { live().remove(&impl_->fo); }

std::unique_ptr<EngineFont> EngineFont::Open(std::u16string_view face, LONG height, LONG weight) {
  if (height < -kMaxHeight || height > kMaxHeight) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto d = std::make_unique<Impl>();
  d->file = FontFileFor(face, weight);
  if (d->file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (FT_Init_FreeType(&d->library) || FT_New_Face(d->library, d->file.c_str(), 0, &d->face) ||
      !FT_IS_SCALABLE(d->face) || !set_size(*d, height)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  d->embolden = weight >= FW_SEMIBOLD && !(d->face->style_flags & FT_STYLE_FLAG_BOLD);
  d->fo.iUniq = gdi::next_uniq();
  d->fo.iTTUniq = d->fo.iUniq;
  d->fo.iFace = 1;
  d->fo.iFile = d->fo.iUniq;
  d->fo.flFontType = FO_TYPE_TRUETYPE;
  return std::unique_ptr<EngineFont>(new EngineFont(std::move(d)));
}

EngineFont* EngineFont::From(const FONTOBJ* fo) { return fo ? live().find(fo) : nullptr; }

FONTOBJ* EngineFont::get() { return &impl_->fo; }
const std::string& EngineFont::file() const { return impl_->file; }
LONG EngineFont::ascent() const { return impl_->ascent; }
LONG EngineFont::descent() const { return impl_->descent; }

XFORMOBJ* EngineFont::xform() { return &impl_->xform; }

HGLYPH EngineFont::GlyphOf(char32_t ch) {
  std::lock_guard g(impl_->lock);
  return HGLYPH(FT_Get_Char_Index(impl_->face, FT_ULong(ch)));
}

GLYPHDATA* EngineFont::Glyph(HGLYPH hg) {
  std::lock_guard g(impl_->lock);
  auto& slot = impl_->glyphs[hg];
  if (!slot) slot = RenderGlyph(*impl_, hg);
  if (!slot) {
    impl_->glyphs.erase(hg);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &slot->data;
}

}  // namespace winplat::engine
