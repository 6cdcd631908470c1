// An icon image as its RT_ICON resource holds it: a PNG, or a DIB whose header's height covers the
// colours and a one-bit AND mask below them. Every size is checked against the bytes before it is read.
#include "user/picture/image_decode.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace winplat::picture {
namespace {

// The longest side either decoder accepts. Both test it before they allocate pixels, so a forged
// or broken header cannot ask for a huge buffer.
constexpr int kMaxSide = 1024;

// The top byte is widened to unsigned before its shift, since a promoted int shifted by 24 could
// run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::optional<Image> png_icon(std::span<const uint8_t> bytes) {
  png_image png{};
  // libpng refuses to begin the read unless the version is set and the rest of the struct is zero.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    // After a successful begin the struct owns libpng's read state. The finishing call releases
    // it, so a return before that call has to free it here.
    png_image_free(&png);
    return std::nullopt;
  }
  // The format is chosen between begin and finish: libpng then converts any colour type to four
  // bytes a pixel, and PNG_IMAGE_SIZE counts by it.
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
std::optional<Image> dib_icon(std::span<const uint8_t> dib) {
  // The fixed header is 40 bytes, so the fields read below, the last at offset 32, lie inside the
  // span.
  if (dib.size() < 40) return std::nullopt;
  uint32_t header = le32(&dib[0]);
  // A 32 by 32 icon stores 64 as its height. A negative height stays negative or becomes zero when
  // halved, and is refused below.
  auto width = static_cast<int32_t>(le32(&dib[4])), height = static_cast<int32_t>(le32(&dib[8])) / 2;
  int bpp = le16(&dib[14]);
  uint32_t used = le32(&dib[32]);
  if (header < 40 || header > dib.size() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  // A count of zero, or one above what the depth can index, means the full table: 4 bits with a
  // count of 0 gives 16 entries. Above 8 bits no table is expected.
  uint64_t colours = bpp <= 8 ? (used && used <= (1u << bpp) ? used : 1u << bpp) : 0;
  // Rows are padded to whole 4-byte units. A width of 17 at 24 bits is 408 bits, which makes 52
  // bytes, and its mask row takes 4.
  uint64_t row = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4, mask_row = (static_cast<uint64_t>(width) + 31) / 32 * 4;
  uint64_t bits = header + colours * 4, mask = bits + row * height;
  // The mask comes last, so this one comparison covers the colour table and the colour rows too.
  // The sums are 64-bit and cannot wrap at these sizes.
  if (mask + mask_row * height > dib.size()) return std::nullopt;
  Image out;
  out.width = width;
  out.height = height;
  bool any_alpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first, while Image wants them top first, so y counts from the far
    // end.
    const uint8_t* colour_row = &dib[bits + row * static_cast<uint64_t>(height - 1 - y)];
    const uint8_t* mask_bits = &dib[mask + mask_row * static_cast<uint64_t>(height - 1 - y)];
    for (int x = 0; x < width; ++x) {
      ULONG v = pixel_value(colour_row, x, bpp);
      Colour c = v & 0xFFFFFF;
      if (colours) {
        // A pixel may index past a short table; it then takes the last entry instead of reading
        // into the colour rows.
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

}  // namespace

// The row's length is not known here: the caller must make sure it holds pixel x. At 4 bits, x = 3
// reads the low half of row[1].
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


// Four bytes only pick the decoder; libpng checks the whole signature itself. Anything else, empty
// input included, must pass the DIB checks or gives nullopt.
std::optional<Image> decode_icon_image(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPngSignature, 4) == 0) return png_icon(bytes);
  return dib_icon(bytes);
}

}  // namespace winplat::picture
