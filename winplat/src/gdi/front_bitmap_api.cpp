// Bitmaps and memory device contexts: CreateBitmap, CreateCompatibleBitmap, CreateDIBSection and
// CreateCompatibleDC.
#include <windows.h>
#include <wingdi.h>

#include <cstring>

#include "base/api_edge.h"
#include "gdi/front_dc.h"
#include "gdi/front_dib.h"
#include "gdi/front_objects.h"
#include "gdi/front_target.h"

using namespace winplat::front;

namespace {

HBITMAP insert_bitmap(std::shared_ptr<Bitmap> bm) { return static_cast<HBITMAP>(Insert(MakeBitmap(std::move(bm)))); }

std::shared_ptr<Bitmap> blank(LONG w, LONG h, WORD bpp) {
  auto bm = std::make_shared<Bitmap>();
  bm->width = w;
  bm->height = h;
  bm->bpp = bpp;
  bm->row_bytes = ((w * bpp + 31) / 32) * 4;
  bm->data.assign(size_t(bm->row_bytes) * size_t(h), 0);
  bm->palette = winplat::engine::PaletteDesc::Default(bm->format());
  return bm;
}

bool valid_size(int w, int h) { return w > 0 && h > 0 && w <= 0x8000 && h <= 0x8000; }

}  // namespace

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  return winplat::edge::call("CreateBitmap", nullptr, [&]() -> HBITMAP {
  WORD bpp = WORD(nBitCount);
  if (!valid_size(nWidth, nHeight) || nPlanes != 1 ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bm = blank(nWidth, nHeight, bpp);
  // The caller's rows are WORD-aligned, as device bitmaps are.
  size_t in_row = size_t((nWidth * bpp + 15) / 16) * 2;
  for (int y = 0; lpBits && y < nHeight; ++y)
    std::memcpy(&bm->data[size_t(y) * size_t(bm->row_bytes)], static_cast<const uint8_t*>(lpBits) + y * in_row,
                in_row);
  return insert_bitmap(std::move(bm));
  });
}

// A bitmap of the DC's own format: the device's for a printer DC, the selected bitmap's for a memory DC.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  return winplat::edge::call("CreateCompatibleBitmap", nullptr, [&]() -> HBITMAP {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  if (!valid_size(cx, cy)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard g(dc->lock);
  Target t = TargetOf(*dc);
  auto bm = blank(cx, cy, WORD(winplat::gdi::bits_per_pixel(t.so->iBitmapFormat)));
  bm->palette = t.palette;
  return insert_bitmap(std::move(bm));
  });
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
  return winplat::edge::call("CreateDIBSection", nullptr, [&]() -> HBITMAP {
  if (ppvBits) *ppvBits = nullptr;
  if (hSection) {  // file-mapping backed sections are not kept here
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dib = ReadDib(pbmi, usage);
  if (!dib) return nullptr;
  auto bm = blank(dib->width, dib->height, dib->bpp);
  bm->top_down = dib->top_down;
  bm->dib_section = true;
  bm->palette = dib->palette;
  if (ppvBits) *ppvBits = bm->data.data();
  return insert_bitmap(std::move(bm));
  });
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
  return winplat::edge::call("CreateCompatibleDC", nullptr, [&]() -> HDC {
  if (hdc && !FindDc(hdc)) return nullptr;
  return AddMemoryDc();
  });
}
