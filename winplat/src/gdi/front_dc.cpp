// Device contexts of the front: the handle table and object selection.
#include "gdi/front_dc.h"

#include <map>

#include "base/handle_map.h"

namespace winplat::front {
namespace {

struct Table {
  std::mutex lock;
  std::map<HDC, std::shared_ptr<Dc>> dcs;
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

void take_in(Selected& slot, HGDIOBJ h, std::shared_ptr<Object> obj) {
  if (slot.object) --slot.object->selected;
  slot.handle = h;
  slot.object = std::move(obj);
  if (slot.object) ++slot.object->selected;
}

// The 1 x 1 monochrome bitmap every memory DC starts with.
Selected default_bitmap() {
  static auto* one = new Selected([] {
    auto bm = std::make_shared<Bitmap>();
    bm->width = bm->height = 1;
    bm->bpp = 1;
    bm->row_bytes = 4;
    bm->data.assign(4, 0);
    auto o = MakeBitmap(std::move(bm));
    o->stock = true;
    HGDIOBJ h = Insert(o);
    return Selected{h, o};
  }());
  return *one;
}

}  // namespace

Dc::Dc() {
  s.pen = {Stock(BLACK_PEN), Find(Stock(BLACK_PEN))};
  s.brush = {Stock(WHITE_BRUSH), Find(Stock(WHITE_BRUSH))};
  s.font = {Stock(SYSTEM_FONT), Find(Stock(SYSTEM_FONT))};
}

Dc::~Dc() {
  for (Selected* slot : {&s.pen, &s.brush, &s.font, &s.bitmap}) take_in(*slot, nullptr, nullptr);
}

HGDIOBJ Dc::Select(HGDIOBJ h, std::shared_ptr<Object> obj) {
  Selected* slot = nullptr;
  switch (obj->kind) {
    case Kind::kPen:
      slot = &s.pen;
      break;
    case Kind::kBrush:
      slot = &s.brush;
      break;
    case Kind::kFont:
      slot = &s.font;
      break;
    case Kind::kBitmap:
      // Only memory DCs hold bitmaps, and a bitmap is in one DC at a time.
      if (printer || (obj->selected && !obj->stock && s.bitmap.object != obj)) return nullptr;
      slot = &s.bitmap;
      break;
    default:
      return nullptr;
  }
  HGDIOBJ old = slot->handle;
  if (slot->object != obj) take_in(*slot, h, std::move(obj));
  return old;
}

void Dc::Restore(DcState state) {
  for (Selected* slot : {&s.pen, &s.brush, &s.font, &s.bitmap}) take_in(*slot, nullptr, nullptr);
  s = std::move(state);
  for (Selected* slot : {&s.pen, &s.brush, &s.font, &s.bitmap})
    if (slot->object) ++slot->object->selected;
}

std::shared_ptr<Dc> FindDc(HDC hdc) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto it = t.dcs.find(hdc);
  if (it != t.dcs.end()) return it->second;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

void AddPrinterDc(HDC hdc, PrinterDC* printer) {
  auto dc = std::make_shared<Dc>();
  dc->printer = printer;
  auto& t = table();
  std::lock_guard g(t.lock);
  t.dcs[hdc] = std::move(dc);
}

HDC AddMemoryDc() {
  auto dc = std::make_shared<Dc>();
  dc->s.bitmap = default_bitmap();
  auto& t = table();
  std::lock_guard g(t.lock);
  auto h = reinterpret_cast<HDC>(next_handle_value(HandleFamily::kMemoryDc));
  while (t.dcs.count(h)) h = reinterpret_cast<HDC>(next_handle_value(HandleFamily::kMemoryDc));
  t.dcs[h] = std::move(dc);
  return h;
}

bool RemoveDc(HDC hdc) {
  std::shared_ptr<Dc> dc;
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto it = t.dcs.find(hdc);
    if (it == t.dcs.end()) return false;
    dc = std::move(it->second);
    t.dcs.erase(it);
  }
  return dc->printer == nullptr;
}

}  // namespace winplat::front
