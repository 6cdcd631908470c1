// The rotations and dot conversions of 1-, 8- and 24-bit bitmaps, each against a plain reference
// written from its definition, on random bitmaps of every width and start row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "driver/gdi/column_copy.h"
#include "driver/gdi/dot_conversion.h"
#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/raster_utils.h"
#include "driver/gdi/surface_objects.h"
#include "gdi_test_support.h"

namespace {

constexpr int kRowBytes = 12;  // 96 one-bit pixels, 12 grey pixels or 4 colour pixels per row
constexpr int kRows = 80;

bool Bit(const BYTE* bytes, int d) { return (bytes[d / 8] >> (7 - d % 8)) & 1; }

// A zeroed, valid record whose work block holds halftone table A built from a random 16x16 matrix.
struct HalftoneRecord {
  std::unique_ptr<PDEV> p = std::make_unique<PDEV>();
  std::vector<BYTE> table = std::vector<BYTE>(size_t{kHalftoneLevels} * kHalftoneCellBytes);
  explicit HalftoneRecord(unsigned seed) {
    std::memset(p.get(), 0, sizeof(PDEV));
    p->leadingSignature = p->trailingSignature = kPdevSignature;
    p->size = kPdevSize;
    std::vector<BYTE> matrix = gditest::RandomBytes(256, seed);
    BuildHalftoneTable(table, matrix.data(), kHalftoneMatrix16);
    p->work.regions[kRegionHalftoneA] = table.data();
    p->work.sizes[kRegionHalftoneA] = static_cast<UINT32>(table.size());
  }
  bool PatternBit(int level, int row, int column) const { return Bit(&table[level * kHalftoneCellBytes + 2 * row], column); }
};

// One case of the table: the routine run at `width` (a dot, pixel or line count) from `start`, compared
// with its reference; returns the first difference, empty when there is none.
struct Probe {
  const BYTE* bits;  // kRows x kRowBytes random bytes
  BITMAP_DESC desc;
  int width, start;
  unsigned seed;
};
using Check = std::function<std::string(const Probe&)>;

std::string Differs(const char* what, int at) { return std::string(what) + " at " + std::to_string(at); }

// Line k = column 8c + k, dot d = row start + 8B - 1 - d. Width is B, the bytes per line.
std::string CheckBottomUp(const Probe& t) {
  const int B = t.width;
  if (t.start + 8 * B > kRows) return {};
  for (int c = 0; c < kRowBytes; ++c) {
    std::vector<BYTE> out(size_t{8} * B, 0xEE);
    if (t.start) TransposeBand8x8From(&t.desc, out.data(), c, t.start, kRowBytes, B);
    else TransposeBand8x8(&t.desc, out.data(), c, kRowBytes, B);
    for (int k = 0; k < 8; ++k)
      for (int d = 0; d < 8 * B; ++d)
        if (Bit(&out[static_cast<size_t>(k) * B], d) !=
            Bit(t.bits + static_cast<ptrdiff_t>(t.start + 8 * B - 1 - d) * kRowBytes, 8 * c + k))
          return Differs("line bit", (c * 8 + k) * 1000 + d);
  }
  return {};
}

// Line k = column 8c + 7 - k, dot d = row start + d.
std::string CheckTopDown(const Probe& t) {
  const int B = t.width;
  if (t.start + 8 * B > kRows) return {};
  for (int c = 0; c < kRowBytes; ++c) {
    std::vector<BYTE> out(size_t{8} * B, 0xEE);
    if (t.start) TransposeTopDownFrom(&t.desc, out.data(), c, t.start, kRowBytes, B);
    else TransposeTopDown(&t.desc, out.data(), c, kRowBytes, B);
    for (int k = 0; k < 8; ++k)
      for (int d = 0; d < 8 * B; ++d)
        if (Bit(&out[static_cast<size_t>(k) * B], d) !=
            Bit(t.bits + static_cast<ptrdiff_t>(t.start + d) * kRowBytes, 8 * c + 7 - k))
          return Differs("line bit", (c * 8 + k) * 1000 + d);
  }
  return {};
}

// Pixel k of the copy is row start + k (down) or start + count - 1 - k (up), at byte pixelBytes x column.
std::string CheckColumnCopy(const Probe& t, int pixelBytes, bool up) {
  const int count = t.width;
  if (t.start + count > kRows) return {};
  for (int column = 0; column < kRowBytes / pixelBytes; ++column) {
    std::vector<BYTE> out(static_cast<size_t>(count) * pixelBytes + 1, 0xEE);
    using Plain = void (*)(const BITMAP_DESC*, BYTE*, int, int, int);
    using From = void (*)(const BITMAP_DESC*, BYTE*, int, int, int, int);
    Plain plain = pixelBytes == 1 ? (up ? CopyColumn8Up : CopyColumn8Down) : (up ? CopyColumn24Up : CopyColumn24Down);
    From from = pixelBytes == 1 ? (up ? CopyColumn8UpFrom : CopyColumn8DownFrom)
                                : (up ? CopyColumn24UpFrom : CopyColumn24DownFrom);
    if (t.start) from(&t.desc, out.data(), column, t.start, kRowBytes, count);
    else plain(&t.desc, out.data(), column, kRowBytes, count);
    for (int k = 0; k < count; ++k) {
      int row = t.start + (up ? count - 1 - k : k);
      for (int b = 0; b < pixelBytes; ++b)
        if (out[k * pixelBytes + b] != t.bits[row * kRowBytes + column * pixelBytes + b]) return Differs("byte", k);
    }
    if (out[static_cast<size_t>(count) * pixelBytes] != 0xEE) return Differs("byte past the copy", count);
  }
  return {};
}

// Packs `dot(k)` for k < n, first dot in the top bit, the last byte padded with `pad`, NOT-ed when asked.
std::vector<BYTE> NaivePack(int n, const std::function<bool(int)>& dot, bool pad, bool invert) {
  std::vector<BYTE> out((n + 7) / 8, 0);
  for (int d = 0; d < 8 * static_cast<int>(out.size()); ++d)
    if (d < n ? dot(d) : pad) out[d / 8] |= static_cast<BYTE>(0x80 >> (d % 8));
  if (invert)
    for (BYTE& b : out) b = static_cast<BYTE>(~b);
  return out;
}

std::string CompareDots(const std::vector<BYTE>& want, const std::vector<BYTE>& got, int result) {
  if (result != static_cast<int>(want.size())) return Differs("result", result);
  for (size_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i]) return Differs("byte", static_cast<int>(i));
  if (got[want.size()] != 0xEE) return Differs("byte past the dots", static_cast<int>(want.size()));
  return {};
}

// Grey pixels from row `start` of the random bytes; the run starts at (x0, start) with every flag set.
std::string CheckGreyHalftone(const Probe& t) {
  HalftoneRecord rec(t.seed);
  const int n = t.width;
  const BYTE* grey = t.bits + static_cast<ptrdiff_t>(t.start) * kRowBytes;
  if (t.start * kRowBytes + n > kRows * kRowBytes) return {};
  for (DWORD flags = 0; flags < 8; ++flags) {
    for (int x0 : {0, 5, 17}) {
      const int y0 = t.start;
      auto dot = [&](int k) {
        bool along = flags & 2;
        int x = along ? x0 + k : x0, y = along ? y0 : y0 + k;
        int row = (flags & 6) ? y % 16 : (y0 + n - 1 - y) % 16;
        return rec.PatternBit(grey[k], row, x % 16);
      };
      std::vector<BYTE> got((n + 7) / 8 + 1, 0xEE);
      int result = GreyToDotsByHalftone(rec.p.get(), got.data(), grey, n, x0, y0, flags);
      std::string diff = CompareDots(NaivePack(n, dot, true, flags & 1), got, result);
      if (!diff.empty()) return diff + " flags " + std::to_string(flags) + " x0 " + std::to_string(x0);
    }
  }
  return {};
}

std::string CheckWhite8(const Probe& t) {
  const int n = t.width;
  std::vector<BYTE> pixels(t.bits + static_cast<ptrdiff_t>(t.start) * kRowBytes,
                           t.bits + static_cast<ptrdiff_t>(t.start) * kRowBytes + n);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] & 1) pixels[i] = 0xFF;  // about half the pixels white
  for (DWORD flags : {0u, 1u, 2u, 3u}) {
    std::vector<BYTE> got((n + 7) / 8 + 1, 0xEE);
    int result = WhiteToDots8(got.data(), pixels.data(), n, 3, t.start, flags);
    std::string diff = CompareDots(NaivePack(n, [&](int k) { return pixels[k] == 0xFF; }, true, flags & 1), got, result);
    if (!diff.empty()) return diff + " flags " + std::to_string(flags);
  }
  return {};
}

std::string CheckBlack24(const Probe& t) {
  const int n = t.width;
  std::vector<BYTE> pixels(t.bits + static_cast<ptrdiff_t>(t.start) * kRowBytes,
                           t.bits + static_cast<ptrdiff_t>(t.start) * kRowBytes + static_cast<ptrdiff_t>(3) * n);
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] & 3) pixels[i] = 0;  // black pixels and pixels with one or two zero bytes
  std::vector<BYTE> got((n + 7) / 8 + 1, 0xEE);
  int result = BlackToDots24(got.data(), pixels.data(), n);
  auto black = [&](size_t k) { return !pixels[3 * k] && !pixels[3 * k + 1] && !pixels[3 * k + 2]; };
  return CompareDots(NaivePack(n, black, false, false), got, result);
}

struct Routine {
  const char* name;
  Check check;
  std::vector<int> widths;
};

TEST(MODEL_SUITE(RasterRoutines), MatchTheirReferencesOnRandomBitmaps) {
  const std::vector<int> lineBytes = {1, 2, 3, 5, 9};
  const std::vector<int> counts = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 47};
  const Routine routines[] = {
      {"transpose bottom-up", CheckBottomUp, lineBytes},
      {"transpose top-down", CheckTopDown, lineBytes},
      {"8-bit column down", [](const Probe& t) { return CheckColumnCopy(t, 1, false); }, counts},
      {"8-bit column up", [](const Probe& t) { return CheckColumnCopy(t, 1, true); }, counts},
      {"24-bit column down", [](const Probe& t) { return CheckColumnCopy(t, 3, false); }, counts},
      {"24-bit column up", [](const Probe& t) { return CheckColumnCopy(t, 3, true); }, counts},
      {"grey by halftone", CheckGreyHalftone, counts},
      {"8-bit by white", CheckWhite8, counts},
      {"24-bit by black", CheckBlack24, counts},
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<BYTE> bits = gditest::RandomBytes(size_t{kRows} * kRowBytes, seed * 7919);
    BITMAP_DESC desc{0, bits.data(), kRowBytes * 8, kRows, kRowBytes, kRows};
    for (const Routine& r : routines)
      for (int width : r.widths)
        for (int start : {0, 1, 3, 8, 13}) {
          std::string diff = r.check(Probe{bits.data(), desc, width, start, seed});
          ASSERT_TRUE(diff.empty()) << r.name << " width " << width << " start " << start << " seed " << seed << ": "
                                    << diff;
        }
  }
}

TEST(MODEL_SUITE(RasterRoutines), TopDownPutsTheTopLeftPixelFirstInLineSeven) {
  std::vector<BYTE> bits(size_t{4} * 16, 0);
  bits[0] = 0x80;
  BITMAP_DESC desc{0, bits.data(), 32, 16, 4, 16};
  std::vector<BYTE> out(16, 0xEE);
  TransposeTopDown(&desc, out.data(), 0, 4, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], i == 14 ? 0x80 : 0x00) << i;
  // From row 1 the pixel lies above the block: nothing is set.
  TransposeTopDownFrom(&desc, out.data(), 0, 1, 4, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0x00) << i;
}

TEST(MODEL_SUITE(RasterRoutines), ColumnCopiesOfAHandMadeBitmap) {
  // 3 rows of 4 bytes: byte (row r, x) = 16 r + x.
  std::vector<BYTE> bits;
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 4; ++x) bits.push_back(static_cast<BYTE>(16 * r + x));
  BITMAP_DESC desc{1, bits.data(), 4, 3, 4, 3};
  BYTE out[6] = {};
  CopyColumn8Up(&desc, out, 2, 4, 3);
  EXPECT_EQ(std::vector<BYTE>(out, out + 3), (std::vector<BYTE>{0x22, 0x12, 0x02}));
  CopyColumn8DownFrom(&desc, out, 3, 1, 4, 2);
  EXPECT_EQ(std::vector<BYTE>(out, out + 2), (std::vector<BYTE>{0x13, 0x23}));
  CopyColumn24UpFrom(&desc, out, 0, 1, 4, 2);  // pixel 0: bytes 0..2 of rows 2 then 1
  EXPECT_EQ(std::vector<BYTE>(out, out + 6), (std::vector<BYTE>{0x20, 0x21, 0x22, 0x10, 0x11, 0x12}));
}

TEST(MODEL_SUITE(DotConversion), ThreeGreyPixelsFillTheirByteWithWhite) {
  HalftoneRecord rec(5);
  const BYTE black[3] = {0, 0, 0};
  BYTE out[2] = {0xEE, 0xEE};
  // Whatever the pattern gives the three pixels, the five pad bits are white.
  EXPECT_EQ(GreyToDotsByHalftone(rec.p.get(), out, black, 3, 0, 0, 0), 1);
  EXPECT_EQ(out[0] & 0x1F, 0x1F);
  EXPECT_EQ(out[1], 0xEE);
  const BYTE white[3] = {255, 255, 255};
  EXPECT_EQ(GreyToDotsByHalftone(rec.p.get(), out, white, 3, 0, 0, kDotsInverted), 1);
  EXPECT_EQ(out[0], 0x00);  // all white, padded white, then NOT-ed
  // No halftone table: nothing converted.
  HalftoneRecord bare(5);
  bare.p->work.regions[kRegionHalftoneA] = nullptr;
  EXPECT_EQ(GreyToDotsByHalftone(bare.p.get(), out, white, 3, 0, 0, 0), 0);
}

TEST(MODEL_SUITE(DotConversion), WhiteAndBlackPixelsByHand) {
  const BYTE grey[9] = {0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  BYTE out[2] = {};
  EXPECT_EQ(WhiteToDots8(out, grey, 9, 0, 0, 0), 2);
  EXPECT_EQ(out[0], 0xAF);
  EXPECT_EQ(out[1], 0x7F);  // dot 8 black, the seven pad bits white
  const BYTE colour[3 * 3] = {0, 0, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(BlackToDots24(out, colour, 3), 1);
  EXPECT_EQ(out[0], 0xA0);
}

}  // namespace
