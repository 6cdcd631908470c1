// Creating, selecting, describing and deleting pens, brushes, bitmaps and fonts.
#include <windows.h>
#include <wingdi.h>

#include <cstring>

#include "base/api_edge.h"
#include "gdi/front_dc.h"
#include "gdi/front_objects.h"

using namespace winplat::front;

namespace {

template <class H>
H insert_as(std::shared_ptr<Object> o) {
  return static_cast<H>(Insert(std::move(o)));
}

std::shared_ptr<Object> make(Kind kind) {
  auto o = std::make_shared<Object>();
  o->kind = kind;
  return o;
}

HBRUSH make_brush(UINT style, COLORREF color, ULONG hatch, std::shared_ptr<Bitmap> pattern = nullptr) {
  auto o = make(Kind::kBrush);
  o->brush = Brush{style, color & 0x00FFFFFF, hatch, std::move(pattern)};
  return insert_as<HBRUSH>(std::move(o));
}

HPEN make_pen(UINT style, LONG width, COLORREF color) {
  if (style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = make(Kind::kPen);
  o->pen = Pen{style, width, color & 0x00FFFFFF};
  return insert_as<HPEN>(std::move(o));
}

// A copy of another bitmap's pixels (pattern brushes keep theirs even when the bitmap is deleted).
std::shared_ptr<Bitmap> copy_of(const Bitmap& src) {
  auto bm = std::make_shared<Bitmap>();
  bm->width = src.width;
  bm->height = src.height;
  bm->bpp = src.bpp;
  bm->row_bytes = src.row_bytes;
  bm->top_down = src.top_down;
  bm->data = src.data;
  bm->palette = src.palette;
  return bm;
}

template <class T>
int copy_out(const T& value, int c, void* pv) {
  if (!pv) return int(sizeof(T));
  if (c < int(sizeof(T))) return 0;
  std::memcpy(pv, &value, sizeof(T));
  return int(sizeof(T));
}

int bitmap_info(const Bitmap& b, int c, void* pv) {
  BITMAP bm{};
  bm.bmWidth = b.width;
  bm.bmHeight = b.height;
  // Device bitmaps report WORD-aligned rows; DIB sections their own DWORD-aligned rows and bits.
  bm.bmWidthBytes = b.dib_section ? b.row_bytes : ((b.width * b.bpp + 15) / 16) * 2;
  bm.bmPlanes = 1;
  bm.bmBitsPixel = b.bpp;
  if (!b.dib_section || (pv && c < int(sizeof(DIBSECTION)))) return copy_out(bm, c, pv);
  bm.bmBits = const_cast<uint8_t*>(b.data.data());
  DIBSECTION ds{};
  ds.dsBm = bm;
  ds.dsBmih = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER),
                               b.width,
                               b.top_down ? -b.height : b.height,
                               1,
                               b.bpp,
                               BI_RGB,
                               DWORD(b.row_bytes * b.height),
                               0,
                               0,
                               DWORD(b.palette.colors.size()),
                               0};
  return copy_out(ds, c, pv);
}

}  // namespace

HGDIOBJ WINAPI GetStockObject(int i) {
  return winplat::edge::call("GetStockObject", nullptr, [&]() -> HGDIOBJ { return Stock(i); });
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  return winplat::edge::call("SelectObject", nullptr, [&]() -> HGDIOBJ {
  auto obj = Find(h);
  auto dc = FindDc(hdc);
  if (!dc || !obj) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (obj->kind == Kind::kRegion) return reinterpret_cast<HGDIOBJ>(LONG_PTR(SelectClipRgn(hdc, HRGN(h))));
  std::lock_guard g(dc->lock);
  HGDIOBJ old = dc->Select(h, std::move(obj));
  if (!old) SetLastError(ERROR_INVALID_PARAMETER);
  return old;
  });
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  return winplat::edge::call("GetCurrentObject", nullptr, [&]() -> HGDIOBJ {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  std::lock_guard g(dc->lock);
  switch (type) {
    case OBJ_PEN:
      return dc->s.pen.handle;
    case OBJ_BRUSH:
      return dc->s.brush.handle;
    case OBJ_FONT:
      return dc->s.font.handle;
    case OBJ_BITMAP:
      return dc->s.bitmap.handle;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  });
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  return winplat::edge::call("GetObjectType", 0, [&]() -> DWORD {
  if (auto dc = FindDc(static_cast<HDC>(h))) return dc->printer ? OBJ_DC : OBJ_MEMDC;
  auto o = Find(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  static constexpr DWORD kTypes[] = {OBJ_BITMAP, 0, OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_REGION};
  return kTypes[int(o->kind)];
  });
}

// Stock objects stay; a bitmap selected into a DC cannot go; pens, brushes and fonts still selected
// live on in their DC until it lets go of them.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  return winplat::edge::call("DeleteObject", FALSE, [&]() -> BOOL {
  auto o = Find(ho);
  if (!o || o->kind == Kind::kIcon) return FALSE;
  if (o->stock) return TRUE;
  if (o->kind == Kind::kBitmap && o->selected) return FALSE;
  return Erase(ho, o->kind) ? TRUE : FALSE;
  });
}

int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  return winplat::edge::call("GetObjectW", 0, [&]() -> int {
  auto o = Find(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case Kind::kBitmap:
      return bitmap_info(*o->bitmap, c, pv);
    case Kind::kPen:
      return copy_out(LOGPEN{o->pen.style, POINT{o->pen.width, 0}, o->pen.color}, c, pv);
    case Kind::kBrush:
      return copy_out(LOGBRUSH{o->brush.style, o->brush.color, o->brush.hatch}, c, pv);
    case Kind::kFont:
      return copy_out(o->font->lf, c, pv);
    default:
      return 0;
  }
  });
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  return winplat::edge::call("CreatePen", nullptr, [&]() -> HPEN {
  return make_pen(UINT(iStyle), cWidth < 0 ? 0 : cWidth, color);
  });
}

HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
  return winplat::edge::call("ExtCreatePen", nullptr, [&]() -> HPEN {
  DWORD type = iPenStyle & PS_TYPE_MASK;
  // Cosmetic pens are one pixel wide and solid-coloured; user styles are not kept.
  bool bad = !plbrush || (type == PS_COSMETIC && (cWidth != 1 || plbrush->lbStyle != BS_SOLID)) ||
             (type != PS_COSMETIC && type != PS_GEOMETRIC) || cStyle != 0 || pstyle;
  if (bad) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make_pen(iPenStyle & PS_STYLE_MASK, LONG(cWidth), plbrush->lbColor);
  });
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return winplat::edge::call("CreateSolidBrush", nullptr, [&]() -> HBRUSH { return make_brush(BS_SOLID, color, 0); });
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  return winplat::edge::call("CreateHatchBrush", nullptr, [&]() -> HBRUSH {
  if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make_brush(BS_HATCHED, color, ULONG(iHatch));
  });
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
  return winplat::edge::call("CreatePatternBrush", nullptr, [&]() -> HBRUSH {
  auto o = FindKind(hbm, Kind::kBitmap);
  if (!o) return nullptr;
  return make_brush(BS_PATTERN, 0, 0, copy_of(*o->bitmap));
  });
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  return winplat::edge::call("CreateFontIndirectW", nullptr, [&]() -> HFONT {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto o = make(Kind::kFont);
  o->font = std::make_shared<Font>();
  o->font->lf = *lplf;
  o->font->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return insert_as<HFONT>(std::move(o));
  });
}

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  return winplat::edge::call("CreateFontW", nullptr, [&]() -> HFONT {
  LOGFONTW lf{cHeight,
              cWidth,
              cEscapement,
              cOrientation,
              cWeight,
              BYTE(bItalic),
              BYTE(bUnderline),
              BYTE(bStrikeOut),
              BYTE(iCharSet),
              BYTE(iOutPrecision),
              BYTE(iClipPrecision),
              BYTE(iQuality),
              BYTE(iPitchAndFamily),
              {}};
  for (int i = 0; pszFaceName && pszFaceName[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
  });
}
