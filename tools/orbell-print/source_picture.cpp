#include "source_picture.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace orbell_print {
namespace {

// Pictures larger than this are refused rather than allocated: far beyond any label (a metre of 36 mm
// tape at 360 dpi is under 8 million dots).
constexpr int kMaxSide = 20000;
constexpr long long kMaxPbmDots = 64LL << 20;

}  // namespace

int DibRowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

SourcePicture BlankPicture(int width, int height, int bpp) {
  SourcePicture p;
  p.width = width;
  p.height = height;
  size_t colors = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
  p.info.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p.info.data());
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = width;
  h->biHeight = -height;  // top-down
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(bpp);
  h->biCompression = BI_RGB;
  h->biClrUsed = static_cast<DWORD>(colors);
  auto* table = reinterpret_cast<RGBQUAD*>(p.info.data() + sizeof(BITMAPINFOHEADER));
  if (bpp == 1) {
    table[0] = RGBQUAD{255, 255, 255, 0};  // PBM's 0 is white
    table[1] = RGBQUAD{0, 0, 0, 0};
  }
  for (size_t i = 0; bpp == 8 && i < colors; ++i) {
    auto v = static_cast<BYTE>(i);
    table[i] = RGBQUAD{v, v, v, 0};
  }
  p.bits.assign(static_cast<size_t>(DibRowBytes(width, bpp)) * height, 0);
  return p;
}

std::optional<SourcePicture> LoadPicture(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return std::nullopt;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
    return ParsePng(data, error);
  if (data.size() >= 2 && data[0] == 'P' && (data[1] == '1' || data[1] == '4')) return ParsePbm(data, error);
  *error = path + " is neither a PNG nor a PBM picture";
  return std::nullopt;
}

namespace pbm {

struct Cursor {
  const std::vector<uint8_t>& d;
  size_t at = 2;
  void SkipSpace() {
    while (at < d.size() && (std::isspace(d[at]) || d[at] == '#')) {
      if (d[at] == '#')
        while (at < d.size() && d[at] != '\n') ++at;
      else
        ++at;
    }
  }
  bool Number(int* out) {
    SkipSpace();
    long v = 0;
    size_t start = at;
    while (at < d.size() && std::isdigit(d[at]) && v <= kMaxSide) v = v * 10 + (d[at++] - '0');
    *out = static_cast<int>(v);
    return at > start && v > 0 && v <= kMaxSide;
  }
};

}  // namespace pbm

std::optional<SourcePicture> ParsePbm(const std::vector<uint8_t>& data, std::string* error) {
  pbm::Cursor c{data};
  int width = 0, height = 0;
  if (data.size() < 2 || !c.Number(&width) || !c.Number(&height)) {
    *error = "malformed PBM header";
    return std::nullopt;
  }
  if (static_cast<long long>(width) * height > kMaxPbmDots) {
    *error = "PBM picture too large";
    return std::nullopt;
  }
  SourcePicture p = BlankPicture(width, height, 1);
  int stride = DibRowBytes(width, 1);
  bool raw = data[1] == '4';
  if (raw) ++c.at;  // the single whitespace after the height
  size_t rawRow = static_cast<size_t>((width + 7) / 8);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int bit = 0;
      if (raw) {
        size_t at = c.at + y * rawRow + x / 8;
        if (at >= data.size()) return *error = "PBM picture data ends early", std::nullopt;
        bit = (data[at] >> (7 - x % 8)) & 1;
      } else {
        c.SkipSpace();
        if (c.at >= data.size() || (data[c.at] != '0' && data[c.at] != '1'))
          return *error = "PBM picture data ends early", std::nullopt;
        bit = data[c.at++] - '0';
      }
      if (bit) p.bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return p;
}

}  // namespace orbell_print
