// Engine objects for driver tests, built the way the GDI front builds them (engine_record_control.h).
#include <winplat/engine_record_control.h>

#include "gdi/engine_brush.h"
#include "gdi/engine_font.h"
#include "gdi/engine_strobj.h"
#include "gdi/engine_xlate.h"

namespace winplat {

std::shared_ptr<XLATEOBJ> MakeXlateToMono(const std::vector<ULONG>& source) {
  engine::PaletteDesc from = source.empty() ? engine::PaletteDesc::Of(PAL_BGR) : engine::PaletteDesc::Indexed(source);
  auto owner =
      std::make_shared<engine::EngineXlate>(engine::EngineXlate::Between(from, engine::PaletteDesc::Default(BMF_1BPP)));
  return std::shared_ptr<XLATEOBJ>(owner, owner->get());
}

std::shared_ptr<BRUSHOBJ> MakeDitherBrush(COLORREF rgb, PFN_DrvRealizeBrush realize, SURFOBJ* target) {
  engine::BrushDevice device{realize, target, true};
  auto owner = std::make_shared<engine::EngineBrush>(
      engine::EngineBrush::Solid(rgb, engine::PaletteDesc::Default(BMF_1BPP), BMF_1BPP, device));
  return std::shared_ptr<BRUSHOBJ>(owner, owner->get());
}

namespace {

// The string refers to the font: it goes first.
struct TextObjects {
  std::unique_ptr<engine::EngineFont> font;
  std::unique_ptr<engine::EngineString> string;
};

}  // namespace

std::optional<EngineText> MakeEngineText(std::u16string_view face, LONG height, std::u16string_view text,
                                         POINTL origin) {
  auto objects = std::make_shared<TextObjects>();
  objects->font = engine::EngineFont::Open(face, height, FW_NORMAL);
  if (!objects->font) return std::nullopt;
  objects->string = engine::EngineString::Layout(*objects->font, text, origin);
  if (!objects->string) return std::nullopt;
  return EngineText{objects->string->get(), objects->font->get(), objects};
}

}  // namespace winplat
