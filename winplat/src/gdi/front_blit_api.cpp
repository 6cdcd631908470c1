// PatBlt, BitBlt, StretchBlt and StretchDIBits.
#include <windows.h>
#include <wingdi.h>

#include <cstdlib>
#include <mutex>

#include "base/api_edge.h"
#include "gdi/front_blit.h"
#include "gdi/front_dib.h"

using namespace winplat::front;

namespace {

bool source_rop(DWORD rop) {
  ULONG code = (rop >> 16) & 0xFF;
  return ((code >> 2) & 0x33) != (code & 0x33);
}

// Source and destination rectangles with a mirrored source turned into a mirrored destination.
void order_source(RECTL& dst, RECTL& src) {
  if (src.left > src.right) std::swap(src.left, src.right), std::swap(dst.left, dst.right);
  if (src.top > src.bottom) std::swap(src.top, src.bottom), std::swap(dst.top, dst.bottom);
}

// An engine bitmap over the caller's DIB bits for the length of one call.
struct DibSurface {
  HSURF hsurf = nullptr;
  SURFOBJ* so = nullptr;
  DibSurface(const DibFormat& f, const void* bits) {
    HBITMAP h = EngCreateBitmap(SIZEL{f.width, f.height}, f.row_bytes, f.format, f.top_down ? BMF_TOPDOWN : 0,
                                const_cast<void*>(bits));
    hsurf = reinterpret_cast<HSURF>(h);
    so = h ? EngLockSurface(hsurf) : nullptr;
  }
  ~DibSurface() {
    if (so) EngUnlockSurface(so);
    if (hsurf) EngDeleteSurface(hsurf);
  }
};

}  // namespace

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return winplat::edge::call("PatBlt", FALSE, [&]() -> BOOL {
  if (source_rop(rop)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    RECTL r{x, y, x + w, y + h};
    return Blit(dc, t, BlitSource{}, r, r, rop);
  });
  });
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
  return winplat::edge::call("StretchBlt", FALSE, [&]() -> BOOL {
  std::optional<BlitSource> src;
  if (source_rop(rop) && !(src = MemorySource(hdcSrc))) return FALSE;
  if (src && !src->so) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return DrawOnDc(hdcDest, [&](Dc& dc, const Target& t) {
    RECTL d{xDest, yDest, xDest + wDest, yDest + hDest}, s{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc};
    order_source(d, s);
    return Blit(dc, t, src.value_or(BlitSource{}), d, s, rop);
  });
  });
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return winplat::edge::call("BitBlt", FALSE, [&]() -> BOOL {
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
  });
}

// Rows of a bottom-up DIB count from its bottom row, as the source rectangle's y does.
int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                         int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  return winplat::edge::call("StretchDIBits", 0, [&]() -> int {
  bool needs_source = source_rop(rop);
  std::optional<DibFormat> dib;
  if (needs_source && (!lpBits || !(dib = ReadDib(lpbmi, iUsage)))) {
    if (!lpBits) SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BOOL ok = DrawOnDc(hdc, [&](Dc& dc, const Target& t) {
    RECTL d{xDest, yDest, xDest + DestWidth, yDest + DestHeight}, s{xSrc, ySrc, xSrc + SrcWidth, ySrc + SrcHeight};
    order_source(d, s);
    if (!needs_source) return Blit(dc, t, BlitSource{}, d, d, rop);
    if (!dib->top_down) s = RECTL{s.left, dib->height - s.bottom, s.right, dib->height - s.top};
    DibSurface surface(*dib, lpBits);
    if (!surface.so) return false;
    return Blit(dc, t, BlitSource{surface.so, dib->palette}, d, s, rop);
  });
  return ok ? std::abs(SrcHeight) : 0;
  });
}
