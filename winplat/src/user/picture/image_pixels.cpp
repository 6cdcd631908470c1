// Bitmaps are read from the GDI front's objects; an icon's image is found again in the RT_ICON
// resources of the module its group came from.
#include "user/picture/image_pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "gdi/front_objects.h"

namespace winplat::picture {
namespace {

constexpr int kMaxSide = 8192;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// COLORREF keeps red in its low byte and Colour keeps it in the high one, so 0x0000FF becomes
// 0xFF0000. Green stays in place.
Colour from_colorref(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Each failed step leads to an empty vector, which decode_icon_image turns into nullopt, so the
// caller needs no separate error check.
std::vector<uint8_t> resource(HMODULE module, WORD id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_ICON));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  DWORD size = found ? SizeofResource(module, found) : 0;
  const auto* p = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  return p && size ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

// The group's entry (14 bytes each after the 6-byte header) whose width is nearest `size`, the deeper
// one among equals.
WORD nearest_image(const std::vector<uint8_t>& group, int size) {
  // The count is trusted here because icon_pixels has already compared it with the group's size.
  int count = le16(&group[4]);
  WORD best = 0;
  // These starting values let the first entry win whatever its width. A group with no entries
  // gives 0.
  int best_gap = 1 << 30, best_bits = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = &group[6 + 14 * static_cast<size_t>(i)];
    // A width byte of 0 stands for 256. For a size of 20, entries of 16 and 32 have gaps of 4 and
    // 12, so the 16 is taken.
    int width = e[0] ? e[0] : 256, bits = le16(e + 6), gap = std::abs(width - size);
    if (gap < best_gap || (gap == best_gap && bits > best_bits)) best = le16(e + 12), best_gap = gap, best_bits = bits;
  }
  return best;
}

}  // namespace

std::optional<Image> bitmap_pixels(HBITMAP bitmap) {
  // The caller's last error is put back after the lookup, so drawing a picture does not disturb
  // it.
  DWORD error = GetLastError();
  auto obj = front::FindKind(bitmap, front::Kind::kBitmap);
  SetLastError(error);
  if (!obj || !obj->bitmap) return std::nullopt;
  const front::Bitmap& b = *obj->bitmap;
  if (b.width <= 0 || b.height <= 0 || b.width > kMaxSide || b.height > kMaxSide) return std::nullopt;
  if (b.bpp != 1 && b.bpp != 4 && b.bpp != 8 && b.bpp != 16 && b.bpp != 24 && b.bpp != 32) return std::nullopt;
  // A row must hold all its pixels: 10 at 24 bits need 30 bytes. Together with the size check on
  // the next line this keeps pixel_value inside the data.
  if (static_cast<int64_t>(b.row_bytes) * 8 < static_cast<int64_t>(b.width) * b.bpp) return std::nullopt;
  if (b.data.size() < static_cast<size_t>(b.row_bytes) * static_cast<size_t>(b.height)) return std::nullopt;
  Image out;
  out.width = b.width;
  out.height = b.height;
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* row = &b.data[static_cast<size_t>(b.top_down ? y : b.height - 1 - y) * static_cast<size_t>(b.row_bytes)];
    for (int x = 0; x < b.width; ++x) out.pixels.push_back(from_colorref(b.palette.ToRgb(pixel_value(row, x, b.bpp))));
  }
  // Bitmaps are taken as opaque, even those of 32 bits: their fourth byte is not used as alpha.
  out.alpha.assign(out.pixels.size(), 255);
  return out;
}

std::optional<Image> icon_pixels(HICON icon, int size) {
  DWORD error = GetLastError();
  auto obj = front::FindKind(icon, front::Kind::kIcon);
  // The order matters: the count at offset 4 is read only once six bytes are known to exist. A
  // count of 3 then needs 48 bytes.
  if (!obj || !obj->icon_module || obj->icon_group.size() < 6 ||
      obj->icon_group.size() < 6u + 14u * le16(&obj->icon_group[4])) {
    SetLastError(error);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes = resource(obj->icon_module, nearest_image(obj->icon_group, size));
  // Restored only after the resource calls, since they can set the last error as well.
  SetLastError(error);
  return decode_icon_image(bytes);
}

void draw_image(Canvas& canvas, const Image& image, int x, int y) {
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col) {
      // Both vectors are indexed row by row, so they must each hold width times height entries, as
      // the decoders fill them.
      size_t i = static_cast<size_t>(row) * image.width + col;
      canvas.blend(x + col, y + row, image.pixels[i], image.alpha[i]);
    }
}

}  // namespace winplat::picture
