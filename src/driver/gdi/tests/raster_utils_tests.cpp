// Transpose, inversion, blank test and PackBits against plain references written from their
// definitions.
#include <gtest/gtest.h>

#include "driver/gdi/packbits.h"
#include "driver/gdi/raster_utils.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

bool Pixel(const std::vector<BYTE>& bits, int rowBytes, int x, int y) {
  return (bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// Line k of the block is column 8c + k; bit j of byte B - 1 - i is pixel (8c + k, 8i + j), so reading
// the line from its first bit gives rows 8B - 1 down to 0.
TEST(MODEL_SUITE(TransposeBand), MatchesColumnsReadBottomUpOnRandomBitmaps) {
  struct Case { int rowBytes, B; unsigned seed; };
  for (Case t : {Case{4, 1, 1}, Case{4, 3, 2}, Case{8, 30, 3}, Case{12, 7, 4}}) {
    std::vector<BYTE> bits = gditest::RandomBytes(static_cast<size_t>(t.rowBytes) * 8 * t.B, t.seed);
    BITMAP_DESC desc{0, bits.data(), t.rowBytes * 8, 8 * t.B, t.rowBytes, 8 * t.B};
    for (int c = 0; c < t.rowBytes; ++c) {
      std::vector<BYTE> out(static_cast<size_t>(8) * t.B);
      TransposeBand8x8(&desc, out.data(), c, t.rowBytes, t.B);
      for (int k = 0; k < 8; ++k)
        for (int d = 0; d < 8 * t.B; ++d) {
          bool got = (out[k * t.B + d / 8] >> (7 - d % 8)) & 1;
          ASSERT_EQ(got, Pixel(bits, t.rowBytes, 8 * c + k, 8 * t.B - 1 - d)) << "c " << c << " k " << k << " d " << d;
        }
    }
  }
}

TEST(MODEL_SUITE(TransposeBand), TopLeftPixelBecomesLastBitOfLineZero) {
  std::vector<BYTE> bits(size_t{4} * 16, 0);
  bits[0] = 0x80;
  BITMAP_DESC desc{0, bits.data(), 32, 16, 4, 16};
  std::vector<BYTE> out(16, 0xEE);
  TransposeBand8x8(&desc, out.data(), 0, 4, 2);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1], 0x01);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(MODEL_SUITE(RasterInvert), EveryPixelModeInvertsEveryByte) {
  for (int mode : {0, 1, 2, 3}) {
    std::vector<BYTE> bits = gditest::RandomBytes(size_t{12} * 7, 10 + mode);
    std::vector<BYTE> before = bits;
    BITMAP_DESC desc{mode, bits.data(), 0, 7, 12, 7};
    InvertBitmap(&desc);
    for (size_t i = 0; i < bits.size(); ++i) ASSERT_EQ(bits[i], 255 - before[i]) << i;
  }
  std::vector<BYTE> line = gditest::RandomBytes(24, 20), before = line;
  BITMAP_DESC desc{0, line.data(), 96, 2, 12, 2};
  InvertRange(&desc, 1, 3, 5);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(line[i], (i >= 15 && i <= 17) ? 255 - before[i] : before[i]) << i;
}

TEST(MODEL_SUITE(RasterBlank), BlankTestAndTrailingLengthFindTheLastDot) {
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 30u, 64u}) {
    for (size_t dot = 0; dot <= n; ++dot) {
      std::vector<BYTE> line(n, 0);
      if (dot < n) line[dot] = 0x10;
      EXPECT_EQ(IsBlankLine(line.data(), n), dot == n) << n << " " << dot;
      EXPECT_EQ(TrailingZeroLength(line.data(), n), dot == n ? 0 : dot + 1) << n << " " << dot;
    }
  }
}

TEST(MODEL_SUITE(PackBits), EncodesTheDocumentedCases) {
  struct Case { std::vector<BYTE> in, out; };
  const Case cases[] = {
      {{7, 7, 7, 7, 7}, {0xFC, 7}},
      {{1, 2, 3}, {0x02, 1, 2, 3}},
      {{9}, {0x00, 9}},
      {{5, 5}, {0xFF, 5}},
      {{1, 2, 2, 2}, {0x01, 1, 2, 0xFF, 2}},  // the repeated byte closes the literal
      {std::vector<BYTE>(130, 4), {0x81, 4, 0xFF, 4}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> out(c.in.size() * 2 + 4);
    std::optional<size_t> n = PackBitsEncode(out, c.in);
    ASSERT_TRUE(n);
    out.resize(*n);
    EXPECT_TRUE(testkit::BytesEqual(c.out, out));
  }
}

// The decoder written here from the format: h < 0x80 copies h + 1 bytes, else repeats 257 - h times.
std::vector<BYTE> NaiveUnpack(const std::vector<BYTE>& in) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < in.size();) {
    BYTE h = in[i++];
    if (h < 0x80) {
      for (int k = 0; k <= h; ++k) out.push_back(in[i++]);
    } else {
      out.insert(out.end(), 257 - h, in[i++]);
    }
  }
  return out;
}

TEST(MODEL_SUITE(PackBits), RoundTripsRandomRasterLines) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    std::vector<BYTE> in = gditest::RandomBytes(1 + seed * 13, seed);
    for (size_t i = 0; i < in.size(); ++i)
      if (in[i] & 0x30) in[i] = i ? in[i - 1] : 0;  // runs of every length
    std::vector<BYTE> packed(in.size() * 2 + 2);
    packed.resize(PackBitsEncode(packed, in).value());
    ASSERT_EQ(NaiveUnpack(packed), in) << seed;
    std::vector<BYTE> out(in.size());
    ASSERT_EQ(PackBitsDecode(packed, out), in.size());
    ASSERT_EQ(out, in) << seed;
  }
}

TEST(MODEL_SUITE(PackBits), DecoderStopsAtTheOutputAndResumes) {
  const BYTE twice[] = {0xFF, 0x42};
  BYTE out[4] = {};
  EXPECT_EQ(PackBitsDecode(twice, out), 2u);
  EXPECT_EQ(out[0], 0x42);
  EXPECT_EQ(out[1], 0x42);
  const BYTE literal[] = {0x03, 1, 2, 3, 4, 0xFE, 9};
  BYTE small[6] = {};
  size_t o = 0, i = 0;
  EXPECT_EQ(PackBitsDecode(std::span(literal, 5), small, &o, &i), 4u);
  EXPECT_EQ(PackBitsDecode(literal, small, &o, &i), 6u);
  const BYTE want[] = {1, 2, 3, 4, 9, 9};
  EXPECT_EQ(0, std::memcmp(small, want, 6));
}

// Two-byte literals back to back: A B | B C | C D ... (each pair's second byte repeats in the next).
std::vector<BYTE> WorstCaseInput(size_t n) {
  std::vector<BYTE> in(n);
  for (size_t i = 0; i < n; ++i) in[i] = static_cast<BYTE>((i + 1) / 2);
  return in;
}

TEST(MODEL_SUITE(PackBits), WorstCaseBoundHoldsAndIsReached) {
  // "ABBCDDEFF": AB, BCD, DEF, then F alone: 3 + 4 + 4 + 2 bytes.
  const std::vector<BYTE> sample = {'A', 'B', 'B', 'C', 'D', 'D', 'E', 'F', 'F'};
  std::vector<BYTE> out(PackBitsWorstCase(sample.size()));
  EXPECT_EQ(PackBitsEncode(out, sample), std::optional<size_t>(13));
  EXPECT_EQ(PackBitsWorstCase(0), 0u);
  EXPECT_EQ(PackBitsWorstCase(1), 2u);
  EXPECT_EQ(PackBitsWorstCase(2), 3u);
  EXPECT_EQ(PackBitsWorstCase(9), 14u);
  for (size_t n = 0; n <= 300; ++n) {
    std::vector<BYTE> in = WorstCaseInput(n);
    std::vector<BYTE> exact(PackBitsWorstCase(n));
    std::optional<size_t> got = PackBitsEncode(exact, in);
    ASSERT_EQ(got, std::optional<size_t>(exact.size())) << n;  // the bound is reached
    exact.resize(*got);
    ASSERT_EQ(NaiveUnpack(exact), in) << n;
    if (n) {
      std::vector<BYTE> short1(PackBitsWorstCase(n) - 1);
      ASSERT_FALSE(PackBitsEncode(short1, in)) << n;
    }
  }
}

// Every input of up to 10 bytes over three values: no encoding is longer than the bound.
TEST(MODEL_SUITE(PackBits), NoShortInputExceedsTheBound) {
  std::vector<BYTE> out(PackBitsWorstCase(10));
  for (size_t n = 0; n <= 10; ++n) {
    size_t combinations = 1;
    for (size_t i = 0; i < n; ++i) combinations *= 3;
    for (size_t code = 0; code < combinations; ++code) {
      std::vector<BYTE> in(n);
      for (size_t i = 0, c = code; i < n; ++i, c /= 3) in[i] = static_cast<BYTE>(c % 3);
      std::optional<size_t> got = PackBitsEncode(std::span(out.data(), PackBitsWorstCase(n)), in);
      ASSERT_TRUE(got) << n << " " << code;
    }
  }
}

TEST(MODEL_SUITE(PackBits), RandomInputStaysWithinTheBoundAndFailsBelowItsLength) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    std::vector<BYTE> in = gditest::RandomBytes(seed % 301, seed + 500);
    for (BYTE& b : in) b &= (seed % 3) ? 0x03 : 0xFF;  // few values: runs and short literals
    std::vector<BYTE> out(PackBitsWorstCase(in.size()));
    std::optional<size_t> n = PackBitsEncode(out, in);
    ASSERT_TRUE(n) << seed;
    out.resize(*n);
    ASSERT_EQ(NaiveUnpack(out), in) << seed;
    if (*n) {
      std::vector<BYTE> tight(*n - 1);
      ASSERT_FALSE(PackBitsEncode(tight, in)) << seed;
    }
    std::vector<BYTE> exact(*n);
    ASSERT_EQ(PackBitsEncode(exact, in), n) << seed;
  }
}

}  // namespace

namespace {

// Line k: column 8c + k with dot d the pixel of row D - 1 - d; bits past dot D - 1 are 0.
TEST(MODEL_SUITE(TransposeBand), BottomUpLinesStartAtTheLastDrawnRow) {
  for (int D : {1, 7, 8, 9, 233, 283, 344}) {
    int rowBytes = 8, rows = (D + 7) / 8 * 8, B = (D + 7) / 8;
    std::vector<BYTE> bits = gditest::RandomBytes(static_cast<size_t>(rowBytes) * rows, static_cast<unsigned>(D));
    BITMAP_DESC desc{0, bits.data(), rowBytes * 8, rows, rowBytes, rows};
    for (int c = 0; c < rowBytes; ++c) {
      std::vector<BYTE> out(static_cast<size_t>(8) * B, 0xEE);
      TransposeColumnsBottomUp(&desc, out.data(), c, D);
      for (int k = 0; k < 8; ++k)
        for (int d = 0; d < 8 * B; ++d) {
          bool got = (out[k * B + d / 8] >> (7 - d % 8)) & 1;
          bool want = d < D && Pixel(bits, rowBytes, 8 * c + k, D - 1 - d);
          ASSERT_EQ(got, want) << "D " << D << " c " << c << " k " << k << " d " << d;
        }
    }
  }
}

}  // namespace
