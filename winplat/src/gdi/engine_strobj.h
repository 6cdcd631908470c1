// The engine's strings: glyph handles of one font at device positions, handed to drivers as a STROBJ.
#pragma once
#include <winddi.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/engine_font.h"

namespace winplat::engine {

class WINPLAT_EXPORT EngineString {
 public:
  // Glyphs at their character origins (the baseline point, device pixels). SO_HORIZONTAL is added when
  // the origins run left to right on one baseline; `text` becomes pwszOrg.
  EngineString(EngineFont& font, std::vector<HGLYPH> glyphs, std::vector<POINTL> origins, std::u16string text = {},
               FLONG accel = 0);
  // `text` laid out from `origin` along the baseline by the glyphs' advances (SO_FLAG_DEFAULT_PLACEMENT).
  static std::unique_ptr<EngineString> Layout(EngineFont& font, std::u16string_view text, POINTL origin);
  ~EngineString();
  EngineString(const EngineString&) = delete;
  EngineString& operator=(const EngineString&) = delete;

  STROBJ* get();
  EngineFont& font();

  static EngineString* From(const STROBJ* so);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace winplat::engine
