// Brushes as the GDI front hands them to drivers and to the engine: a BRUSHOBJ with the engine's own
// realisation (pattern in the destination's pixel values) and, for devices that hook DrvRealizeBrush,
// what BRUSHOBJ_pvGetRbrush needs to ask the driver for its realisation.
#pragma once
#include <winddi.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "gdi/engine_xlate.h"

namespace winplat::gdi {
class DriverModule;
class Pdev;
}  // namespace winplat::gdi

namespace winplat::engine {

// A brush pattern in destination pixel values, `fore` (when not empty) 1 where the pattern is
// foreground (hatch lines) and 0 where the background mix or ROP applies.
struct BrushPattern {
  LONG cx = 0, cy = 0;
  std::vector<ULONG> pixels;  // cx * cy, row by row from the top
  std::vector<uint8_t> fore;

  // The pattern pixel under (x, y) with the pattern's origin at `org`.
  size_t at(LONG x, LONG y, POINTL org) const {
    LONG px = (x - org.x) % cx, py = (y - org.y) % cy;
    return size_t((py < 0 ? py + cy : py) * cx + (px < 0 ? px + cx : px));
  }
};

// How the device realises brushes: its DrvRealizeBrush (nullptr when not hooked), the surface GDI
// passes as psoTarget, and whether it asked for GCAPS_DITHERONREALIZE.
struct BrushDevice {
  PFN_DrvRealizeBrush realize = nullptr;
  SURFOBJ* target = nullptr;
  bool dither_on_realize = false;
};

// A printer DC's device: the driver's DrvRealizeBrush when its table has one, the PDEV's surface, and
// GCAPS_DITHERONREALIZE from the DEVINFO the driver filled.
BrushDevice BrushDeviceOf(const gdi::DriverModule& driver, const gdi::Pdev& pdev);

class WINPLAT_EXPORT EngineBrush {
 public:
  // A solid colour. Without dithering on realise iSolidColor is the colour's nearest pixel value of
  // `dst`; a device with GCAPS_DITHERONREALIZE gets iSolidColor 0xFFFFFFFF and is asked to realise
  // RB_DITHERCOLOR | rgb, the engine drawing the colour halftoned (1 bpp) or as its nearest value.
  static EngineBrush Solid(COLORREF rgb, const PaletteDesc& dst, ULONG dst_format, const BrushDevice& dev = {});
  // A pattern brush from a bitmap, translated to the destination by `xlo` (nullptr: values as they
  // are); the driver is asked to realise it with iHatch 0xFFFFFFFF.
  static EngineBrush Pattern(SURFOBJ* pattern, XLATEOBJ* xlo, const BrushDevice& dev = {});
  // A hatch brush (HS_HORIZONTAL .. HS_DIAGCROSS) of 8 x 8 pixels: lines `fore`, the rest `back`
  // (drawn under the background mix). `hatch_surface` is what the driver gets as psoPattern.
  static EngineBrush Hatch(ULONG style, ULONG fore, ULONG back, SURFOBJ* hatch_surface = nullptr,
                           XLATEOBJ* xlo = nullptr, const BrushDevice& dev = {});
  EngineBrush(EngineBrush&& other) noexcept;
  EngineBrush& operator=(EngineBrush&&) = delete;
  EngineBrush(const EngineBrush&) = delete;
  ~EngineBrush();

  BRUSHOBJ* get();

  struct State;

 private:
  explicit EngineBrush(State* state);
  State* state_;
};

// The engine's realisation of a brush the engine made (nullptr for solid or foreign brushes).
const BrushPattern* EnginePattern(const BRUSHOBJ* bo);

// The pattern pixels a drawing call reads: a solid value or the engine pattern at its origin.
struct BrushSource {
  ULONG solid = 0;
  const BrushPattern* pattern = nullptr;
  POINTL org{0, 0};

  // The pattern value at (x, y); `fore` false where a hatch has no line.
  ULONG at(LONG x, LONG y, bool& fore) const {
    fore = true;
    if (!pattern) return solid;
    size_t i = pattern->at(x, y, org);
    if (!pattern->fore.empty()) fore = pattern->fore[i] != 0;
    return pattern->pixels[i];
  }
};
// nullopt for no brush, or a pattern brush the engine did not make.
std::optional<BrushSource> BrushSourceOf(BRUSHOBJ* bo, const POINTL* org);

}  // namespace winplat::engine
