// Raster operations of EngBitBlt and the span writer against the per-bit definitions.
#include <winddi.h>

#include <functional>
#include <random>
#include <vector>

#include "bitmap.h"
#include "gdi/engine_brush.h"
#include "gdi/engine_span.h"
#include "testkit/machine_test.h"

namespace blt_test {
namespace {

using RopTest = testkit::MachineTest;
using winplat::engine::EngineBrush;

// Bit b of the result is bit (P*4 + S*2 + D) of the ROP3 code, with P, S, D the operands' bits b.
ULONG ByFormula(uint8_t rop, ULONG p, ULONG s, ULONG d, ULONG mask) {
  ULONG out = 0;
  for (unsigned b = 0; b < 32; ++b) {
    // For ROP 0xCC (SRCCOPY, binary 11001100) with P=1, S=1, D=0 the index is 6 and bit 6 is 1,
    // the source bit. With S=0 the index is 4 or 5 for P=1, and both of those bits are 0.
    unsigned i = ((p >> b) & 1) * 4 + ((s >> b) & 1) * 2 + ((d >> b) & 1);
    out |= ULONG((rop >> i) & 1) << b;
  }
  // The loop fills all 32 bits; the mask cuts the result down to the pixel's depth. Without it
  // ROPs that turn 0 into 1 would set bits that no pixel can hold.
  return out & mask;
}

// Remainder that is never negative for a positive n, since % in C++ keeps the sign of the
// dividend: -1 % 8 is -1, and this gives 7. Pixels left of or above the brush origin need it.
LONG Mod(LONG a, LONG n) { return ((a % n) + n) % n; }

TEST_F(RopTest, EveryRop3MatchesItsTruthTableOnRandomBits) {
  for (ULONG format : {BMF_1BPP, BMF_8BPP}) {
    SCOPED_TRACE(format);
    std::mt19937 rng(format);
    Bitmap dst(format, 24, 6), src(format, 24, 6), pat(format, 8, 8);
    dst.fill_random(rng);
    src.fill_random(rng);
    pat.fill_random(rng);
    std::vector<ULONG> before;
    for (LONG y = 0; y < 6; ++y)
      for (LONG x = 0; x < 24; ++x) before.push_back(dst.get(x, y));
    auto brush = EngineBrush::Pattern(pat.so(), nullptr);
    RECTL rect{2, 1, 22, 6};
    // The brush origin lies inside the rectangle, so the tiling must also run backwards.
    // Destination pixel (2,1) takes pattern pixel (7,7) and source pixel (1,0).
    POINTL from{1, 0}, org{3, 2};
    for (unsigned rop = 0; rop < 256; ++rop) {
      // Each ROP starts from the same destination, because many of them read it and the results
      // would otherwise build on each other.
      for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 24; ++x) dst.set(x, y, before[size_t(y * 24 + x)]);
      // The same code in both bytes makes foreground and background agree, so no mask is needed:
      // 0xCC becomes 0xCCCC.
      ASSERT_TRUE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, brush.get(), &org,
                            rop | rop << 8));
      for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 24; ++x) {
          ULONG d = before[size_t(y * 24 + x)];
          bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          ULONG want = !inside ? d
                               : ByFormula(uint8_t(rop), pat.get(Mod(x - org.x, 8), Mod(y - org.y, 8)),
                                           src.get(x - rect.left + from.x, y - rect.top + from.y), d, dst.mask());
          ASSERT_EQ(dst.get(x, y), want) << "rop " << rop << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(RopTest, Rop4TakesTheHighByteWhereTheMaskIsZero) {
  struct Case {
    ROP4 rop;
    std::function<ULONG(ULONG p, ULONG s, ULONG d)> fore, back;
  };
  // The low byte is the foreground ROP, used where the mask bit is 1, and the high byte the
  // background ROP. In 0xAACC, 0xCC copies the source under ones and 0xAA keeps the destination
  // under zeros. The second case swaps the two, so a mix-up of the bytes cannot pass.
  const Case cases[] = {
      {0xAACC, [](ULONG, ULONG s, ULONG) { return s; }, [](ULONG, ULONG, ULONG d) { return d; }},
      {0xCCAA, [](ULONG, ULONG, ULONG d) { return d; }, [](ULONG, ULONG s, ULONG) { return s; }},
      {0xF066, [](ULONG, ULONG s, ULONG d) { return s ^ d; }, [](ULONG p, ULONG, ULONG) { return p; }},
  };
  std::mt19937 rng(7);
  Bitmap mask(BMF_1BPP, 20, 6);
  mask.fill_random(rng);
  BRUSHOBJ solid{0x3C, nullptr, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rop);
    Bitmap dst(BMF_8BPP, 16, 4), src(BMF_8BPP, 16, 4);
    dst.fill(0x55);
    src.fill(0x0F);
    RECTL rect{0, 0, 16, 4};
    // The mask is read from (3,2), and its 20 x 6 size is just enough for the 16 x 4 rectangle at
    // that offset.
    POINTL from{0, 0}, at_mask{3, 2};
    ASSERT_TRUE(
        EngBitBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, &rect, &from, &at_mask, &solid, nullptr, c.rop));
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 16; ++x) {
        auto& f = mask.get(x + 3, y + 2) ? c.fore : c.back;
        // The three operands differ, so each outcome can be told apart. For 0xF066 a set mask bit
        // gives 0x0F ^ 0x55 = 0x5A and a clear one gives the brush, 0x3C.
        ASSERT_EQ(dst.get(x, y), f(0x3C, 0x0F, 0x55) & 0xFF) << x << "," << y;
      }
  }
}

TEST_F(RopTest, EachBinaryMixCombinesPenAndDestinationAsDocumented) {
  // Ordered by mix code, which starts at 1, so code r2 is entry r2 - 1. The order must not change.
  // The complements set all 32 bits, which is why the comparison below masks to 8.
  const std::function<ULONG(ULONG, ULONG)> kMixes[16] = {
      [](ULONG, ULONG) { return 0u; },            // R2_BLACK
      [](ULONG p, ULONG d) { return ~(p | d); },  // R2_NOTMERGEPEN
      [](ULONG p, ULONG d) { return ~p & d; },    // R2_MASKNOTPEN
      [](ULONG p, ULONG) { return ~p; },          // R2_NOTCOPYPEN
      [](ULONG p, ULONG d) { return p & ~d; },    // R2_MASKPENNOT
      [](ULONG, ULONG d) { return ~d; },          // R2_NOT
      [](ULONG p, ULONG d) { return p ^ d; },     // R2_XORPEN
      [](ULONG p, ULONG d) { return ~(p & d); },  // R2_NOTMASKPEN
      [](ULONG p, ULONG d) { return p & d; },     // R2_MASKPEN
      [](ULONG p, ULONG d) { return ~(p ^ d); },  // R2_NOTXORPEN
      [](ULONG, ULONG d) { return d; },           // R2_NOP
      [](ULONG p, ULONG d) { return ~p | d; },    // R2_MERGENOTPEN
      [](ULONG p, ULONG) { return p; },           // R2_COPYPEN
      [](ULONG p, ULONG d) { return p | ~d; },    // R2_MERGEPENNOT
      [](ULONG p, ULONG d) { return p | d; },     // R2_MERGEPEN
      [](ULONG, ULONG) { return 0xFFFFFFFFu; },   // R2_WHITE
  };
  std::mt19937 rng(3);
  for (ULONG r2 = R2_BLACK; r2 <= R2_WHITE; ++r2) {
    SCOPED_TRACE(r2);
    Bitmap dst(BMF_8BPP, 8, 2);
    dst.fill_random(rng);
    std::vector<ULONG> d;
    // Taken before the fill, since most mixes read the old destination. Only row 1 is filled and
    // checked.
    for (LONG x = 0; x < 8; ++x) d.push_back(dst.get(x, 1));
    BRUSHOBJ pen{0x5A, nullptr, 0};
    RECTL row{0, 1, 8, 2};
    // The mix goes into both the foreground and the background byte. R2_NOTCOPYPEN, for example,
    // must turn the pen 0x5A into 0xA5 in each pixel.
    ASSERT_TRUE(winplat::engine::FillRects(dst.so(), {&row, 1}, &pen, nullptr, r2 << 8 | r2));
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(dst.get(x, 1), kMixes[r2 - 1](0x5A, d[size_t(x)]) & 0xFF) << x;
  }
}

TEST_F(RopTest, OneBitFillsMatchTheFormulaAtEveryByteEdge) {
  std::mt19937 rng(9);
  // A pattern 4 pixels wide repeats within a byte, while one 3 wide starts each byte at a
  // different phase, so a fill that reuses one pattern byte across the row fails on the second.
  Bitmap wide(BMF_1BPP, 4, 2), odd(BMF_1BPP, 3, 3);
  wide.fill_random(rng);
  odd.fill_random(rng);
  auto wide_brush = EngineBrush::Pattern(wide.so(), nullptr), odd_brush = EngineBrush::Pattern(odd.so(), nullptr);
  BRUSHOBJ one{1, nullptr, 0}, zero{0, nullptr, 0};
  struct Brush {
    BRUSHOBJ* bo;
    // Null for a solid brush; the expected pen bit then comes from iSolidColor.
    const Bitmap* pattern;
  } brushes[] = {{&one, nullptr}, {&zero, nullptr}, {wide_brush.get(), &wide}, {odd_brush.get(), &odd}};
  // By columns: one whole byte, a run inside a byte, a run across one boundary, partial bytes
  // around whole ones, a run that ends on a boundary, and the last single bit of a byte.
  const RECTL rects[] = {{0, 0, 8, 3}, {3, 0, 5, 3}, {5, 1, 13, 2}, {1, 0, 31, 3}, {9, 2, 16, 3}, {7, 0, 8, 3}};
  const POINTL org{1, 1};
  for (ULONG r2 : {R2_COPYPEN, R2_XORPEN, R2_MASKPEN, R2_NOT, R2_MERGENOTPEN}) {
    // R2_COPYPEN is 13, so r2 - 1 is binary 1100 and the loop gives 0xF0. R2_XORPEN is 7, so 0110
    // gives 0x5A. Index bit 1, the source, is left out, so the ROP does not depend on S and
    // ByFormula can be passed 0 for it.
    uint8_t rop = 0;
    for (unsigned i = 0; i < 8; ++i)  // the mix's bit for (P, D) is bit P*2 + D of r2 - 1
      rop = uint8_t(rop | ((((r2 - 1) >> (((i >> 2) & 1) * 2 + (i & 1))) & 1) << i));
    for (const auto& b : brushes)
      for (const auto& rect : rects) {
        SCOPED_TRACE(testing::Message() << "mix " << r2 << " rect " << rect.left << ".." << rect.right);
        Bitmap dst(BMF_1BPP, 37, 3);
        dst.fill_random(rng);
        std::vector<ULONG> before;
        for (LONG y = 0; y < 3; ++y)
          for (LONG x = 0; x < 37; ++x) before.push_back(dst.get(x, y));
        // The high byte of the mix is left at zero here, which FillRects accepts.
        ASSERT_TRUE(winplat::engine::FillRects(dst.so(), {&rect, 1}, b.bo, &org, r2));
        for (LONG y = 0; y < 3; ++y)
          for (LONG x = 0; x < 37; ++x) {
            ULONG d = before[size_t(y * 37 + x)];
            // The 1s are the coordinates of org written out; both places must change together.
            ULONG p = b.pattern ? b.pattern->get(Mod(x - 1, b.pattern->cx()), Mod(y - 1, b.pattern->cy()))
                                : b.bo->iSolidColor;
            bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            ASSERT_EQ(dst.get(x, y), inside ? ByFormula(rop, p, 0, d, 1) : d) << x << "," << y;
          }
      }
  }
}

TEST_F(RopTest, MissingOperandsFailWithInvalidParameter) {
  Bitmap dst(BMF_8BPP, 8, 8), src(BMF_8BPP, 8, 8);
  // An iSolidColor of 0xFFFFFFFF marks a brush as not solid, and with a null pvRbrush there is no
  // pattern behind it to read.
  BRUSHOBJ foreign{0xFFFFFFFF, nullptr, 0};
  RECTL rect{0, 0, 8, 8};
  POINTL zero{0, 0};
  struct Case {
    SURFOBJ* dst;
    SURFOBJ* src;
    RECTL* rect;
    POINTL* from;
    BRUSHOBJ* brush;
    ROP4 rop;
  } cases[] = {
      {nullptr, src.so(), &rect, &zero, nullptr, 0xCCCC},     // no destination
      {dst.so(), src.so(), nullptr, &zero, nullptr, 0xCCCC},  // no rectangle
      {dst.so(), nullptr, &rect, &zero, nullptr, 0xCCCC},     // SRCCOPY without a source
      {dst.so(), src.so(), &rect, nullptr, nullptr, 0xCCCC},  // ... or its point
      {dst.so(), nullptr, &rect, nullptr, nullptr, 0xF0F0},   // PATCOPY without a brush
      {dst.so(), nullptr, &rect, nullptr, &foreign, 0xF0F0},  // ... or with a pattern it cannot read
  };
  for (auto& c : cases) {
    // Cleared in each round, so a code left by the previous failure cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(EngBitBlt(c.dst, c.src, nullptr, nullptr, nullptr, c.rect, c.from, nullptr, c.brush, nullptr, c.rop));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  BRUSHOBJ pen{1, nullptr, 0};
  // Each byte of a mix holds a code from 1 to 16. These values try one below the range, one above
  // it, and a good low byte under a high byte of 17.
  for (MIX bad : {MIX(0), MIX(17), MIX(0x1100 | R2_COPYPEN)}) {
    SetLastError(0);
    EXPECT_FALSE(winplat::engine::FillRects(dst.so(), {&rect, 1}, &pen, nullptr, bad)) << bad;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
}

}  // namespace
}  // namespace blt_test
