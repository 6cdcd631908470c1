// Bitmaps are read from the GDI front's objects; an icon's image is found again in the RT_ICON
// resources of the module its group came from: a DIB (colours, then a one-bit AND mask) or a PNG.
#include "user/picture/image_pixels.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gdi/front_objects.h"

namespace winplat::picture {
namespace {

constexpr int kMaxSide = 1024;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

Colour from_colorref(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The value of pixel x in a row of `bpp` bits a pixel (1, 4 and 8 from the high bits first).
ULONG pixel_value(const uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return le16(row + 2 * x);
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | static_cast<ULONG>(row[3 * x + 2]) << 16;
    default: return le32(row + 4 * x);
  }
}

std::vector<uint8_t> resource(HMODULE module, WORD id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_ICON));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  DWORD size = found ? SizeofResource(module, found) : 0;
  const auto* p = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  return p && size ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

std::optional<Image> png_icon(const std::vector<uint8_t>& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
  Image out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    out.pixels.push_back(static_cast<Colour>(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
    out.alpha.push_back(rgba[i + 3]);
  }
  return out;
}

// An icon image's DIB: its header's height covers the colours and the mask.
std::optional<Image> dib_icon(const std::vector<uint8_t>& dib) {
  if (dib.size() < 40) return std::nullopt;
  uint32_t header = le32(&dib[0]);
  auto width = static_cast<int32_t>(le32(&dib[4])), height = static_cast<int32_t>(le32(&dib[8])) / 2;
  int bpp = le16(&dib[14]);
  uint32_t used = le32(&dib[32]);
  if (header < 40 || header > dib.size() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  uint64_t colours = bpp <= 8 ? (used && used <= (1u << bpp) ? used : 1u << bpp) : 0;
  uint64_t row = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4, mask_row = (static_cast<uint64_t>(width) + 31) / 32 * 4;
  uint64_t bits = header + colours * 4, mask = bits + row * height;
  if (mask + mask_row * height > dib.size()) return std::nullopt;
  Image out;
  out.width = width;
  out.height = height;
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* colour_row = &dib[bits + row * static_cast<uint64_t>(height - 1 - y)];
    const uint8_t* mask_bits = &dib[mask + mask_row * static_cast<uint64_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      ULONG v = pixel_value(colour_row, x, bpp);
      Colour c = v & 0xFFFFFF;
      if (colours) {
        const uint8_t* q = &dib[header + 4 * std::min<uint64_t>(v, colours - 1)];
        c = static_cast<Colour>(q[2]) << 16 | q[1] << 8 | q[0];
      }
      uint8_t a = bpp == 32 ? static_cast<uint8_t>(v >> 24) : 0;
      any_alpha |= a != 0;
      out.pixels.push_back(c);
      out.alpha.push_back(bpp == 32 ? a : ((mask_bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255));
    }
  }
  if (bpp == 32 && !any_alpha)  // an icon of 32 bits without alpha: its mask says what shows
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* mask_bits = &dib[mask + mask_row * static_cast<uint64_t>(height - 1 - y)];
        out.alpha[static_cast<size_t>(y) * width + x] = (mask_bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      }
  return out;
}

// The group's entry (14 bytes each after the 6-byte header) whose width is nearest `size`, the deeper
// one among equals.
WORD nearest_image(const std::vector<uint8_t>& group, int size) {
  int count = le16(&group[4]);
  WORD best = 0;
  int best_gap = 1 << 30, best_bits = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = &group[6 + 14 * static_cast<size_t>(i)];
    int width = e[0] ? e[0] : 256, bits = le16(e + 6), gap = std::abs(width - size);
    if (gap < best_gap || (gap == best_gap && bits > best_bits)) best = le16(e + 12), best_gap = gap, best_bits = bits;
  }
  return best;
}

}  // namespace

std::optional<Image> bitmap_pixels(HBITMAP bitmap) {
  DWORD error = GetLastError();
  auto obj = front::FindKind(bitmap, front::Kind::kBitmap);
  SetLastError(error);
  if (!obj || !obj->bitmap) return std::nullopt;
  const front::Bitmap& b = *obj->bitmap;
  if (b.width <= 0 || b.height <= 0 || b.width > kMaxSide * 8 || b.height > kMaxSide * 8) return std::nullopt;
  if (b.bpp != 1 && b.bpp != 4 && b.bpp != 8 && b.bpp != 16 && b.bpp != 24 && b.bpp != 32) return std::nullopt;
  if (static_cast<int64_t>(b.row_bytes) * 8 < static_cast<int64_t>(b.width) * b.bpp) return std::nullopt;
  if (b.data.size() < static_cast<size_t>(b.row_bytes) * static_cast<size_t>(b.height)) return std::nullopt;
  Image out;
  out.width = b.width;
  out.height = b.height;
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* row = &b.data[static_cast<size_t>(b.top_down ? y : b.height - 1 - y) * static_cast<size_t>(b.row_bytes)];
    for (int x = 0; x < b.width; ++x) out.pixels.push_back(from_colorref(b.palette.ToRgb(pixel_value(row, x, b.bpp))));
  }
  out.alpha.assign(out.pixels.size(), 255);
  return out;
}

std::optional<Image> icon_pixels(HICON icon, int size) {
  DWORD error = GetLastError();
  auto obj = front::FindKind(icon, front::Kind::kIcon);
  if (!obj || !obj->icon_module || obj->icon_group.size() < 6 ||
      obj->icon_group.size() < 6u + 14u * le16(&obj->icon_group[4])) {
    SetLastError(error);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes = resource(obj->icon_module, nearest_image(obj->icon_group, size));
  SetLastError(error);
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPngSignature, 4) == 0) return png_icon(bytes);
  return dib_icon(bytes);
}

void draw_image(Canvas& canvas, const Image& image, int x, int y) {
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col) {
      size_t i = static_cast<size_t>(row) * image.width + col;
      canvas.blend(x + col, y + row, image.pixels[i], image.alpha[i]);
    }
}

}  // namespace winplat::picture
