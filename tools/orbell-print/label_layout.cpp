#include "label_layout.h"

#include <algorithm>

namespace orbell_print {
namespace {

std::u16string Utf16(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(std::max(n, 0)), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

int MmToDots(int mm, int dpi) { return mm * dpi * 10 / 254; }
int DotsToMmCeil(int dots, int dpi) { return (dots * 254 + dpi * 10 - 1) / (dpi * 10); }

struct FontObject {
  HFONT font = nullptr;
  ~FontObject() {
    if (font) DeleteObject(font);
  }
};

HFONT MakeFont(const PrintOptions& o, int height) {
  std::u16string face = Utf16(o.font);
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
}

// Lays the pieces out one after another along the tape.
struct Cursor {
  const PageArea& a;
  int along;  // next free dot along the tape
  RECT Take(int length, int across) {
    int top = (a.across - across) / 2;
    RECT r = a.landscape ? RECT{along, top, along + length, top + across} : RECT{top, along, top + across, along + length};
    along += length + MmToDots(kMarginMm, a.dpi);
    return r;
  }
};

// The picture fills the tape's width unless the label length given leaves less room along it.
std::pair<int, int> PictureExtent(const PageArea& a, const PrintOptions& o, const SourcePicture& p) {
  int picAcross = a.landscape ? p.height : p.width, picAlong = a.landscape ? p.width : p.height;
  double scale = static_cast<double>(a.across) / picAcross;
  int room = a.along - 2 * MmToDots(kMarginMm, a.dpi);
  if (o.lengthMm && picAlong * scale > room) scale = static_cast<double>(std::max(room, 1)) / picAlong;
  return {std::max(1, static_cast<int>(picAlong * scale)), std::max(1, static_cast<int>(picAcross * scale))};
}

// Landscape text runs along the tape; portrait text runs across it, one line.
std::optional<std::pair<int, int>> TextExtent(HDC dc, const PageArea& a, const PrintOptions& o, int* height,
                                              std::string* error) {
  std::u16string text = Utf16(o.text);
  int chars = std::max<int>(1, static_cast<int>(text.size()));
  *height = o.sizePt ? o.sizePt * a.dpi / 72 : (a.landscape ? a.across : a.across / chars);
  if (*height <= 0 || (a.landscape && *height > a.across))
    return *error = "the text does not fit across this tape", std::nullopt;
  FontObject f{MakeFont(o, *height)};
  if (!f.font) return *error = "no font \"" + o.font + "\"", std::nullopt;
  HGDIOBJ old = SelectObject(dc, f.font);
  SIZE extent{};
  BOOL measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  if (!measured) return *error = "cannot measure the text", std::nullopt;
  int along = a.landscape ? extent.cx : *height, across = a.landscape ? *height : extent.cx;
  if (across > a.across) return *error = "the text does not fit across this tape", std::nullopt;
  return std::pair{along, across};
}

}  // namespace

std::optional<LabelLayout> LayOut(HDC dc, const PageArea& a, const PrintOptions& o, const SourcePicture* picture,
                                  std::string* error) {
  if (a.across <= 0 || a.along <= 0 || a.dpi <= 0) return *error = "the printer reports no page", std::nullopt;
  LabelLayout l;
  Cursor cursor{a, MmToDots(kMarginMm, a.dpi)};
  if (picture) {
    auto [along, across] = PictureExtent(a, o, *picture);
    l.picture = cursor.Take(along, across);
  }
  if (!o.text.empty()) {
    auto extent = TextExtent(dc, a, o, &l.fontHeight, error);
    if (!extent) return std::nullopt;
    l.text = cursor.Take(extent->first, extent->second);
  }
  int used = cursor.along;  // content with its margins
  if (o.lengthMm && used > a.along) {
    *error = "the content does not fit on a label of " + std::to_string(*o.lengthMm) + " mm";
    return std::nullopt;
  }
  l.lengthMm = DotsToMmCeil(used, a.dpi);
  return l;
}

bool DrawLabel(HDC dc, const LabelLayout& l, const PrintOptions& o, const SourcePicture* picture, std::string* error) {
  if (picture && l.picture) {
    const RECT& r = *l.picture;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    int done = StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, picture->width,
                             picture->height, picture->bits.data(), picture->bitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
    if (done == 0) return *error = "StretchDIBits failed: " + std::to_string(GetLastError()), false;
  }
  if (!l.text) return true;
  FontObject f{MakeFont(o, l.fontHeight)};
  HGDIOBJ old = SelectObject(dc, f.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  std::u16string text = Utf16(o.text);
  BOOL drawn =
      ExtTextOutW(dc, l.text->left, l.text->top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  if (!drawn) *error = "ExtTextOutW failed: " + std::to_string(GetLastError());
  return drawn != FALSE;
}

}  // namespace orbell_print
