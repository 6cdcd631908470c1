// The engine's fonts: a Windows face name, height and weight opened as an installed outline font through
// FreeType, glyphs rendered one bit per pixel and kept per font object, handed to drivers as a FONTOBJ.
#pragma once
#include <winddi.h>

#include <memory>
#include <string>
#include <string_view>

namespace winplat::engine {

// The installed file that stands in for a Windows face name at a weight; empty when it is not
// installed. Unknown names fall back to the proportional sans-serif face.
WINPLAT_EXPORT std::string FontFileFor(std::u16string_view face, LONG weight);
// The folder searched (with its subfolders) for font files; an empty string restores the system's.
WINPLAT_EXPORT void SetFontFolder(const std::string& folder);

class WINPLAT_EXPORT EngineFont {
 public:
  // `height` as LOGFONTW.lfHeight: negative for the character (em) height in pixels, positive for the
  // cell height (ascent + descent), 0 for the default character height. nullptr with
  // ERROR_FILE_NOT_FOUND when no file serves the face, ERROR_INVALID_DATA when the file is unreadable,
  // ERROR_INVALID_PARAMETER for a height beyond 16384 pixels.
  static std::unique_ptr<EngineFont> Open(std::u16string_view face, LONG height, LONG weight);
  ~EngineFont();
  EngineFont(const EngineFont&) = delete;
  EngineFont& operator=(const EngineFont&) = delete;

  FONTOBJ* get();
  const std::string& file() const;
  LONG ascent() const;   // pixels above the baseline of the cell
  LONG descent() const;  // pixels below it
  // The glyph handle of a character (0, the missing-glyph box, when the face lacks it).
  HGLYPH GlyphOf(char32_t ch);
  // The glyph's metrics and bits, rendered on first use; nullptr (last error set) on failure.
  GLYPHDATA* Glyph(HGLYPH hg);
  // The font's notional-to-device transform: glyphs are made in device space, so it is the identity.
  XFORMOBJ* xform();

  static EngineFont* From(const FONTOBJ* fo);

  struct Impl;

 private:
  explicit EngineFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace winplat::engine
