// The GDI front's object table: bitmaps, icons, pens, brushes, fonts and regions behind HGDIOBJ values,
// the stock objects, and what a device context keeps selected.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "gdi/engine_font.h"
#include "gdi/engine_xlate.h"

namespace winplat::front {

enum class Kind { kBitmap, kIcon, kPen, kBrush, kFont, kRegion };

// Pixels with rows of DWORD-aligned bytes; the engine sees them through an engine bitmap made on
// first use. A DIB section's rows may run bottom-up, as its BITMAPINFOHEADER says.
struct Bitmap {
  LONG width = 0, height = 0;
  WORD bpp = 0;
  LONG row_bytes = 0;
  bool top_down = true;
  bool dib_section = false;
  std::vector<uint8_t> data;
  engine::PaletteDesc palette = engine::PaletteDesc::Default(BMF_1BPP);

  Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  ~Bitmap();
  // The engine's SURFOBJ over the pixels; nullptr when the engine refuses.
  SURFOBJ* surface();
  ULONG format() const;

 private:
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

struct Pen {
  UINT style = PS_SOLID;  // PS_STYLE_MASK part
  LONG width = 0;
  COLORREF color = 0;
};

struct Brush {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  ULONG hatch = 0;
  std::shared_ptr<Bitmap> pattern;
};

struct Font {
  LOGFONTW lf{};
  std::mutex lock;
  std::unique_ptr<engine::EngineFont> engine;  // opened on first use
  ~Font();
  // nullptr (last error set) when no installed face serves it.
  engine::EngineFont* Open();
};

struct Object {
  Kind kind = Kind::kBitmap;
  bool stock = false;   // never deleted
  bool shared = false;  // system icons live for the process
  std::atomic<int> selected{0};  // device contexts that have it selected
  // Icons.
  LONG width = 0, height = 0;
  std::vector<uint8_t> icon_group;
  HMODULE icon_module = nullptr;  // whose RT_ICON images the group names
  std::shared_ptr<Bitmap> bitmap;
  Pen pen;
  Brush brush;
  std::shared_ptr<Font> font;
  std::vector<RECTL> region;  // banded, non-overlapping
};

HGDIOBJ Insert(std::shared_ptr<Object> obj);
std::shared_ptr<Object> Find(HGDIOBJ h);
// nullptr (ERROR_INVALID_HANDLE) when `h` is not an object of `kind`.
std::shared_ptr<Object> FindKind(HGDIOBJ h, Kind kind);
// Deletes the handle unless it is stock or shared; false when unknown or of another kind.
bool Erase(HGDIOBJ h, Kind kind);
HGDIOBJ Stock(int index);

std::shared_ptr<Object> MakeBitmap(std::shared_ptr<Bitmap> bm);

}  // namespace winplat::front
