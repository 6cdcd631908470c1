// Colour translation between surfaces: palettes as the engine describes pixel values, and the engine's
// XLATEOBJ (identity, index table, or colour to the destination palette's nearest entry).
#pragma once
#include <winddi.h>

#include <optional>
#include <vector>

namespace winplat::engine {

// How pixel values of a surface stand for colours. Indexed entries and COLORREFs are 0x00BBGGRR
// (red in the low byte); PAL_RGB pixels are the same, PAL_BGR pixels 0x00RRGGBB (as DIB rows at 24
// and 32 bpp), PAL_BITFIELDS pixels carry each channel under its mask.
struct WINPLAT_EXPORT PaletteDesc {
  ULONG mode = PAL_BGR;
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;

  static PaletteDesc Indexed(std::vector<ULONG> colors);
  static PaletteDesc Bitfields(FLONG red, FLONG green, FLONG blue);
  static PaletteDesc Of(ULONG mode) { return PaletteDesc{mode, {}, 0, 0, 0}; }
  // An engine palette (EngCreatePalette); nullopt for an unknown handle.
  static std::optional<PaletteDesc> FromHandle(HPALETTE hpal);
  // What a surface of `format` without a palette holds: black and white at 1 bpp, a grey ramp at 4
  // and 8 bpp, 5-5-5 at 16 bpp, PAL_BGR at 24 and 32 bpp.
  static PaletteDesc Default(ULONG format);

  COLORREF ToRgb(ULONG pixel) const;
  // The pixel value of the colour; for an indexed palette the nearest entry (least squared distance,
  // the lowest index among equals).
  ULONG FromRgb(COLORREF rgb) const;
};

class WINPLAT_EXPORT EngineXlate {
 public:
  static EngineXlate Identity();
  // Source index i becomes table[i] (XO_TABLE); indices past the table become 0.
  static EngineXlate Table(std::vector<ULONG> table);
  // Source pixel value -> colour -> destination pixel value. An indexed source gets a table.
  static EngineXlate Between(const PaletteDesc& src, const PaletteDesc& dst);
  EngineXlate(EngineXlate&& other) noexcept;
  EngineXlate& operator=(EngineXlate&&) = delete;
  EngineXlate(const EngineXlate&) = delete;
  ~EngineXlate();

  XLATEOBJ* get();

  struct State;

 private:
  explicit EngineXlate(State* state);
  State* state_;
};

// An xlate resolved once for a drawing call: the per-pixel work without looking the object up.
class Translator {
 public:
  explicit Translator(XLATEOBJ* xlo);
  ULONG operator()(ULONG pixel) const {
    if (kind_ == Kind::kSame) return pixel;
    if (kind_ == Kind::kTable) return pixel < count_ ? table_[pixel] : 0;
    if (pixel != last_in_) last_in_ = pixel, last_out_ = dst_.FromRgb(src_.ToRgb(pixel));
    return last_out_;
  }

 private:
  enum class Kind { kSame, kTable, kColour } kind_ = Kind::kSame;
  const ULONG* table_ = nullptr;
  ULONG count_ = 0;
  PaletteDesc src_, dst_;
  mutable ULONG last_in_ = 0, last_out_ = 0;
};

// XLATEOBJ_iXlate for the engine's drawing: nullptr or XO_TRIVIAL keep the value.
ULONG Translate(XLATEOBJ* xlo, ULONG pixel);
// The source palette behind an engine xlate; the default of `src_format` otherwise.
PaletteDesc SourcePalette(XLATEOBJ* xlo, ULONG src_format);
// The destination palette behind an engine xlate; nullopt otherwise.
std::optional<PaletteDesc> DestPalette(XLATEOBJ* xlo);

}  // namespace winplat::engine
