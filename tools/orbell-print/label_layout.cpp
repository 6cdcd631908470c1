#include "label_layout.h"

#include <algorithm>
#include <memory>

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

// The page rectangle of content `along` x `across` dots placed after the lead margin, centred across.
RECT Place(const PageArea& a, int along, int across) {
  int lead = MmToDots(kLeadMarginMm, a.dpi);
  int top = (a.across - across) / 2;
  if (a.landscape) return RECT{lead, top, lead + along, top + across};
  return RECT{top, lead, top + across, lead + along};
}

// Landscape text runs along the tape; portrait text runs across it, one line.
std::optional<LabelLayout> LayOutText(HDC dc, const PageArea& a, const PrintOptions& o, std::string* error) {
  std::u16string text = Utf16(o.text);
  int chars = std::max<int>(1, static_cast<int>(text.size()));
  int height = o.sizePt ? o.sizePt * a.dpi / 72 : (a.landscape ? a.across : a.across / chars);
  if (height <= 0 || (a.landscape && height > a.across)) {
    *error = "the text does not fit across this tape";
    return std::nullopt;
  }
  FontObject f{MakeFont(o, height)};
  if (!f.font) return *error = "no font \"" + o.font + "\"", std::nullopt;
  HGDIOBJ old = SelectObject(dc, f.font);
  SIZE extent{};
  BOOL measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  if (!measured) return *error = "cannot measure the text", std::nullopt;
  int along = a.landscape ? extent.cx : height, across = a.landscape ? height : extent.cx;
  if (across > a.across) return *error = "the text does not fit across this tape", std::nullopt;
  if (o.lengthMm && along + 2 * MmToDots(kLeadMarginMm, a.dpi) > a.along) {
    *error = "the text does not fit on a label of " + std::to_string(*o.lengthMm) + " mm";
    return std::nullopt;
  }
  LabelLayout l;
  l.fontHeight = height;
  l.target = Place(a, along, across);
  l.lengthMm = DotsToMmCeil(along, a.dpi) + 2 * kLeadMarginMm;
  return l;
}

LabelLayout LayOutPicture(const PageArea& a, const PrintOptions& o, const SourcePicture& p) {
  int picAcross = a.landscape ? p.height : p.width, picAlong = a.landscape ? p.width : p.height;
  double scale = static_cast<double>(a.across) / picAcross;
  int room = a.along - 2 * MmToDots(kLeadMarginMm, a.dpi);
  if (o.lengthMm && picAlong * scale > room) scale = static_cast<double>(std::max(room, 1)) / picAlong;
  int across = std::max(1, static_cast<int>(picAcross * scale)), along = std::max(1, static_cast<int>(picAlong * scale));
  LabelLayout l;
  l.target = Place(a, along, across);
  l.lengthMm = DotsToMmCeil(along, a.dpi) + 2 * kLeadMarginMm;
  return l;
}

}  // namespace

std::optional<LabelLayout> LayOut(HDC dc, const PageArea& area, const PrintOptions& o, const SourcePicture* picture,
                                  std::string* error) {
  if (area.across <= 0 || area.along <= 0 || area.dpi <= 0) return *error = "the printer reports no page", std::nullopt;
  if (picture) return LayOutPicture(area, o, *picture);
  return LayOutText(dc, area, o, error);
}

bool DrawLabel(HDC dc, const LabelLayout& l, const PrintOptions& o, const SourcePicture* picture, std::string* error) {
  const RECT& r = l.target;
  if (picture) {
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    int done = StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, picture->width,
                             picture->height, picture->bits.data(), picture->bitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
    if (done == 0) *error = "StretchDIBits failed: " + std::to_string(GetLastError());
    return done != 0;
  }
  FontObject f{MakeFont(o, l.fontHeight)};
  HGDIOBJ old = SelectObject(dc, f.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  std::u16string text = Utf16(o.text);
  BOOL drawn = ExtTextOutW(dc, r.left, r.top, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  if (!drawn) *error = "ExtTextOutW failed: " + std::to_string(GetLastError());
  return drawn != FALSE;
}

}  // namespace orbell_print
