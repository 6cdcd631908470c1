// The GDI object table and the stock objects.
#include "gdi/front_objects.h"

#include "base/handle_map.h"
#include "gdi/bitmap_format.h"
#include "gdi/engine_font.h"

namespace winplat::front {
namespace {

HandleMap<std::shared_ptr<Object>>& table() {
  static auto* t = new HandleMap<std::shared_ptr<Object>>(HandleFamily::kGdiObject);
  return *t;
}

// A stock brush or pen: its style and colour in the object's Part (Object::brush or Object::pen).
template <auto Part>
std::shared_ptr<Object> stock_drawing(Kind kind, UINT style, COLORREF color) {
  auto o = std::make_shared<Object>();
  o->kind = kind;
  ((*o).*Part).style = style;
  ((*o).*Part).color = color;
  return o;
}

std::shared_ptr<Object> stock_brush(UINT style, COLORREF color) {
  return stock_drawing<&Object::brush>(Kind::kBrush, style, color);
}
std::shared_ptr<Object> stock_pen(UINT style, COLORREF color) {
  return stock_drawing<&Object::pen>(Kind::kPen, style, color);
}

std::shared_ptr<Object> stock_font(LONG height, const char16_t* face) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::kFont;
  o->font = std::make_shared<Font>();
  o->font->lf.lfHeight = height;
  o->font->lf.lfWeight = FW_NORMAL;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) o->font->lf.lfFaceName[i] = face[i];
  return o;
}

struct StockSet {
  HGDIOBJ handles[DEFAULT_GUI_FONT + 1]{};
  StockSet() {
    std::shared_ptr<Object> objects[DEFAULT_GUI_FONT + 1] = {
        stock_brush(BS_SOLID, RGB(255, 255, 255)),
        stock_brush(BS_SOLID, RGB(192, 192, 192)),
        stock_brush(BS_SOLID, RGB(128, 128, 128)),
        stock_brush(BS_SOLID, RGB(64, 64, 64)),
        stock_brush(BS_SOLID, RGB(0, 0, 0)),
        stock_brush(BS_NULL, 0),
        stock_pen(PS_SOLID, RGB(255, 255, 255)),
        stock_pen(PS_SOLID, 0),
        stock_pen(PS_NULL, 0),
        nullptr,
        stock_font(-12, u"Courier"),
        stock_font(-12, u"Courier"),
        stock_font(-12, u"Sans Serif"),
        stock_font(-16, u"System"),
        stock_font(-16, u"System"),
        nullptr,
        stock_font(-16, u"Fixedsys"),
        stock_font(-11, u"Sans Serif"),
    };
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
      if (objects[i]) {
        objects[i]->stock = true;
        handles[i] = Insert(objects[i]);
      }
  }
};

}  // namespace

Bitmap::~Bitmap() {
  if (so_) EngUnlockSurface(so_);
  if (hsurf_) EngDeleteSurface(hsurf_);
}

ULONG Bitmap::format() const { return gdi::format_of_bits(bpp); }

SURFOBJ* Bitmap::surface() {
  if (so_) return so_;
  if (!format() || data.empty()) return nullptr;
  // Bottom-up rows: the engine bitmap starts its first scan line at the end of the memory.
  HBITMAP hbm = EngCreateBitmap(SIZEL{width, height}, row_bytes, format(), top_down ? BMF_TOPDOWN : 0, data.data());
  if (!hbm) return nullptr;
  hsurf_ = reinterpret_cast<HSURF>(hbm);
  so_ = EngLockSurface(hsurf_);
  return so_;
}

Font::~Font() = default;

engine::EngineFont* Font::Open() {
  std::lock_guard g(lock);
  if (!engine) {
    std::u16string face;
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face += lf.lfFaceName[i];
    engine = engine::EngineFont::Open(face, lf.lfHeight, lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  }
  return engine.get();
}

HGDIOBJ Insert(std::shared_ptr<Object> obj) { return reinterpret_cast<HGDIOBJ>(table().insert(std::move(obj))); }

std::shared_ptr<Object> Find(HGDIOBJ h) { return table().find(reinterpret_cast<uintptr_t>(h)); }

std::shared_ptr<Object> FindKind(HGDIOBJ h, Kind kind) {
  auto o = Find(h);
  if (o && o->kind == kind) return o;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

bool Erase(HGDIOBJ h, Kind kind) {
  bool matched = false;
  bool known = table().erase_unless(reinterpret_cast<uintptr_t>(h), [&](const std::shared_ptr<Object>& obj) {
    matched = obj->kind == kind;
    return !matched || obj->shared || obj->stock;
  });
  return known && matched;
}

HGDIOBJ Stock(int index) {
  static auto* set = new StockSet;
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return set->handles[index];
}

std::shared_ptr<Object> MakeBitmap(std::shared_ptr<Bitmap> bm) {
  auto o = std::make_shared<Object>();
  o->kind = Kind::kBitmap;
  o->bitmap = std::move(bm);
  return o;
}

}  // namespace winplat::front
