#include "label_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture_scale.h"

namespace orbell_print {
namespace {

std::u16string Utf16(const std::string& s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(std::max(n, 0)), u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

int MmToDots(int mm, int dpi) { return mm * dpi * 10 / 254; }

// The driver's longest label: 3 m.
constexpr int kLongestLabelMm = 3000;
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
  int gap;    // blank between two pieces
  RECT Take(int length, int across) {
    int top = (a.across - across) / 2;
    RECT r = a.landscape ? RECT{along, top, along + length, top + across} : RECT{top, along, top + across, along + length};
    along += length + gap;
    return r;
  }
};

// A picture's own size in dots: one pixel per dot, or its physical size when it records one (a
// resolution within half a dot per inch of the printer's is the printer's own).
double DotsPerPixel(double pictureDpi, int dpi) {
  if (pictureDpi <= 0 || std::abs(pictureDpi - dpi) < 0.5) return 1;
  return dpi / pictureDpi;
}

int Scaled(int pixels, double factor) {
  return factor == 1 ? pixels : std::max(1, static_cast<int>(std::lround(pixels * factor)));
}

// Dot for dot unless the picture records another resolution, is taller than the printable width, or
// --fit asks for the whole width; a label length given leaves the picture as it is or refuses it.
std::optional<std::pair<int, int>> PictureExtent(const PageArea& a, const PrintOptions& o, const SourcePicture& p,
                                                 std::string* note, std::string* error) {
  int picAcross = a.landscape ? p.height : p.width, picAlong = a.landscape ? p.width : p.height;
  double across = DotsPerPixel(a.landscape ? p.dpiY : p.dpiX, a.dpi);
  double along = DotsPerPixel(a.landscape ? p.dpiX : p.dpiY, a.dpi);
  int acrossDots = Scaled(picAcross, across);
  if (o.fit || acrossDots > a.across) {
    double shrink = static_cast<double>(a.across) / acrossDots;
    if (!o.fit)
      *note = "the picture is " + std::to_string(acrossDots) + " dots across the tape and " +
              std::to_string(a.across) + " are printable: scaled down to fit";
    across *= shrink;
    along *= shrink;
  }
  // A resolution far below the printer's would blow the picture up beyond any label.
  if (picAlong * along > MmToDots(kLongestLabelMm, a.dpi)) {
    *error = "the picture would print longer than the longest label (" + std::to_string(kLongestLabelMm) + " mm)";
    return std::nullopt;
  }
  std::pair<int, int> extent{Scaled(picAlong, along), std::min(a.across, Scaled(picAcross, across))};
  if (o.lengthMm && extent.first > a.along) {
    *error = "the picture is " + std::to_string(DotsToMmCeil(extent.first, a.dpi)) +
             " mm long, longer than the label of " + std::to_string(*o.lengthMm) + " mm";
    return std::nullopt;
  }
  return extent;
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
  std::vector<std::pair<int, int>> pieces;  // {along, across} in tape order
  if (picture) {
    auto extent = PictureExtent(a, o, *picture, &l.note, error);
    if (!extent) return std::nullopt;
    pieces.push_back(*extent);
  }
  if (!o.text.empty()) {
    auto extent = TextExtent(dc, a, o, &l.fontHeight, error);
    if (!extent) return std::nullopt;
    pieces.push_back(*extent);
  }
  int margin = MmToDots(kMarginMm, a.dpi), content = 0;
  for (const auto& piece : pieces) content += piece.first + (content ? margin : 0);
  if (o.lengthMm && content > a.along) {
    *error = "the content does not fit on a label of " + std::to_string(*o.lengthMm) + " mm";
    return std::nullopt;
  }
  // On a label of given length the blank before and after the content shrinks to what is left.
  int lead = o.lengthMm ? std::min(margin, (a.along - content) / 2) : margin;
  Cursor cursor{a, lead, margin};
  if (picture) l.picture = cursor.Take(pieces.front().first, pieces.front().second);
  if (!o.text.empty()) l.text = cursor.Take(pieces.back().first, pieces.back().second);
  l.lengthMm = DotsToMmCeil(content + 2 * lead, a.dpi);
  return l;
}

bool DrawLabel(HDC dc, const LabelLayout& l, const PrintOptions& o, const SourcePicture* picture, std::string* error) {
  if (picture && l.picture) {
    const RECT& r = *l.picture;
    int w = r.right - r.left, h = r.bottom - r.top;
    // Black-and-white pictures keep their edges (barcodes), resized here by nearest pixel; grey and
    // colour ones are halftoned.
    std::optional<SourcePicture> scaled;
    bool blackAndWhite = picture->bitsPerPixel() == 1;
    if (blackAndWhite && (w != picture->width || h != picture->height))
      picture = &scaled.emplace(ScaleBlackAndWhite(*picture, w, h));
    SetStretchBltMode(dc, blackAndWhite ? COLORONCOLOR : HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    int done = StretchDIBits(dc, r.left, r.top, w, h, 0, 0, picture->width, picture->height, picture->bits.data(),
                             picture->bitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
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
