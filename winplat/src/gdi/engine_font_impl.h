// The FreeType side of an engine font.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>
#include <unordered_map>
#include <vector>

#include "gdi/engine_font.h"

namespace winplat::engine {

struct GlyphEntry {
  GLYPHDATA data{};
  std::vector<uint32_t> storage;  // the GLYPHBITS record, 32-bit aligned
};

struct EngineFont::Impl {
  FONTOBJ fo{};
  XFORMOBJ xform{};
  std::string file;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  bool embolden = false;  // a bold weight asked of a face that has no bold file
  LONG ascent = 0, descent = 0;
  std::mutex lock;
  std::unordered_map<HGLYPH, std::unique_ptr<GlyphEntry>> glyphs;
  ~Impl();
};

// Renders one glyph of the face at its set size; nullptr when FreeType refuses it.
std::unique_ptr<GlyphEntry> RenderGlyph(EngineFont::Impl& font, HGLYPH hg);

}  // namespace winplat::engine
