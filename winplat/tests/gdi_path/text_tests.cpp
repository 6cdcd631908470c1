// Engine fonts, strings and EngTextOut: the face table, cell heights, STROBJ enumeration, glyph
// placement, opaque and extra rectangles, a Japanese glyph.
#include <winddi.h>

#include <bit>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "canvas.h"
#include "gdi/engine_font.h"
#include "gdi/engine_strobj.h"
#include "testkit/machine_test.h"

namespace {

using TextOutTest = testkit::MachineTest;
using gdi_path_test::Canvas;
using gdi_path_test::kCopyPen;
using gdi_path_test::Solid;
using winplat::engine::EngineFont;
using winplat::engine::EngineString;

// Opens engine fonts, lays out strings and draws them with EngTextOut, comparing the canvas with
// pixels worked out separately. That expected set comes from walking the STROBJ for positions and
// asking the FONTOBJ for glyph bits, the same calls a driver would make. A font is opened before
// its string is laid out, and the same font is then passed to the drawing call. The remaining
// tests check face lookup, heights, batching and failures without drawing.
std::string file_name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Lookup ignores case, as "arial" shows, and an unlisted face gets the plain sans file. Bold
// changes the file for Arial but not for MS Gothic. Only file names are compared, so the font
// folder does not matter.
TEST_F(TextOutTest, WindowsFaceNamesMapToInstalledFaces) {
  struct Case {
    std::u16string_view face;
    LONG weight;
    const char* file;
  } cases[] = {
      {u"ＭＳ 明朝", FW_NORMAL, "ipam.ttf"},
      {u"MS Mincho", FW_NORMAL, "ipam.ttf"},
      {u"ＭＳ Ｐ明朝", FW_NORMAL, "ipamp.ttf"},
      {u"ＭＳ ゴシック", FW_NORMAL, "ipag.ttf"},
      {u"MS Gothic", FW_BOLD, "ipag.ttf"},
      {u"ＭＳ Ｐゴシック", FW_NORMAL, "ipagp.ttf"},
      {u"Arial", FW_NORMAL, "DejaVuSans.ttf"},
      {u"arial", FW_BOLD, "DejaVuSans-Bold.ttf"},
      {u"Helvetica", FW_NORMAL, "DejaVuSans.ttf"},
      {u"Tahoma", FW_NORMAL, "DejaVuSans.ttf"},
      {u"Segoe UI", FW_NORMAL, "DejaVuSans.ttf"},
      {u"Courier", FW_NORMAL, "DejaVuSansMono.ttf"},
      {u"Courier New", FW_NORMAL, "DejaVuSansMono.ttf"},
      {u"Times New Roman", FW_NORMAL, "DejaVuSerif.ttf"},
      {u"Some Other Face", FW_NORMAL, "DejaVuSans.ttf"},
      {u"", FW_NORMAL, "DejaVuSans.ttf"},
  };
  for (const auto& k : cases) EXPECT_EQ(file_name(winplat::engine::FontFileFor(k.face, k.weight)), k.file) << k.file;
}

TEST_F(TextOutTest, MissingFontFilesFailCleanly) {
  winplat::engine::SetFontFolder((root() / "no-fonts").string());
  SetLastError(0);
  EXPECT_EQ(EngineFont::Open(u"Arial", -20, FW_NORMAL), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  // The same request must succeed after this call, which shows that the earlier failure came from
  // the folder and did not stick.
  winplat::engine::SetFontFolder("");
  EXPECT_NE(EngineFont::Open(u"Arial", -20, FW_NORMAL), nullptr);
}

TEST_F(TextOutTest, PositiveHeightIsTheCellNegativeTheCharacter) {
  auto cell = EngineFont::Open(u"Arial", 30, FW_NORMAL);
  auto character = EngineFont::Open(u"Arial", -30, FW_NORMAL);
  ASSERT_TRUE(cell && character);
  // The tolerance of 1 leaves room for rounding when a cell height is turned into a character
  // size.
  EXPECT_NEAR(cell->ascent() + cell->descent(), 30, 1);
  EXPECT_GT(character->ascent() + character->descent(), 30);  // the cell adds the internal leading
  PVOID pv = nullptr;
  HGLYPH hg = character->GlyphOf(U'H');
  ASSERT_EQ(FONTOBJ_cGetGlyphs(character->get(), FO_GLYPHBITS, 1, &hg, &pv), 1u);
  EXPECT_EQ(static_cast<GLYPHDATA*>(pv)->hg, hg);
  // Outlines are not served through this call: asking for FO_PATHOBJ reports zero glyphs, as does
  // a FONTOBJ that no EngineFont owns.
  EXPECT_EQ(FONTOBJ_cGetGlyphs(character->get(), FO_PATHOBJ, 1, &hg, &pv), 0u);
  FONTOBJ foreign{};
  EXPECT_EQ(FONTOBJ_cGetGlyphs(&foreign, FO_GLYPHBITS, 1, &hg, &pv), 0u);
}

// Rows are padded to whole bytes and the leftmost pixel is the high bit. For a bitmap 10 wide the
// stride is 2, so pixel (9, 1) is in byte 1 * 2 + 1 = 3 under mask 0x40. There is no range check:
// x and y must lie inside sizlBitmap.
bool bit(const GLYPHBITS* gb, LONG x, LONG y) {
  return gb->aj[y * ((gb->sizlBitmap.cx + 7) / 8) + x / 8] & (0x80 >> (x % 8));
}

// Pixels every glyph of the string puts down: its bits with the upper-left at ptl + ptlOrigin.
std::set<std::pair<LONG, LONG>> expected_ink(STROBJ* so, FONTOBJ* fo) {
  // A set counts a pixel shared by two glyphs once, as it appears on a canvas drawn with a copy
  // pen.
  std::set<std::pair<LONG, LONG>> ink;
  // Rewinding makes the result independent of any earlier walk over the same STROBJ, such as one
  // made while drawing.
  STROBJ_vEnumStart(so);
  for (BOOL more = TRUE; more;) {
    ULONG n = 0;
    GLYPHPOS* gp = nullptr;
    // The final batch comes with FALSE, so its glyphs are handled before the loop condition is
    // tested.
    more = STROBJ_bEnum(so, &n, &gp);
    EXPECT_NE(more, BOOL(DDI_ERROR));
    for (ULONG i = 0; i < n; ++i) {
      HGLYPH hg = gp[i].hg;
      PVOID pv = nullptr;
      EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, FO_GLYPHBITS, 1, &hg, &pv), 1u);
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(pv)->gdf.pgb;
      // With ptl (10, 40) and ptlOrigin (1, -17), bit (3, 0) lands on pixel (14, 23); a negative y
      // offset puts rows above the baseline.
      for (LONG y = 0; y < gb->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x)
          if (bit(gb, x, y)) ink.insert({gp[i].ptl.x + gb->ptlOrigin.x + x, gp[i].ptl.y + gb->ptlOrigin.y + y});
    }
  }
  return ink;
}

TEST_F(TextOutTest, GlyphBitsLandAtTheOriginPlusTheGlyphOffset) {
  auto font = EngineFont::Open(u"Arial", -24, FW_NORMAL);
  ASSERT_TRUE(font);
  auto text = EngineString::Layout(*font, u"Ag", POINTL{10, 40});
  STROBJ* so = text->get();
  ASSERT_EQ(so->cGlyphs, 2u);
  EXPECT_TRUE(so->flAccel & SO_HORIZONTAL);
  const GLYPHPOS* gp = so->pgp;
  const GLYPHBITS* a = gp[0].pgdf->pgb;
  const GLYPHBITS* g = gp[1].pgdf->pgb;
  EXPECT_EQ(gp[0].ptl.x, 10);
  EXPECT_EQ(gp[0].ptl.y, 40);
  // fxD is the advance in 28.4 fixed point, rounded to whole pixels: 266 is 16.625 and moves the
  // next glyph by 17.
  EXPECT_EQ(gp[1].ptl.x, 10 + FXTOLROUND(font->Glyph(gp[0].hg)->fxD));
  EXPECT_LT(a->ptlOrigin.y, -10);                   // 'A' rises above the baseline...
  EXPECT_EQ(a->ptlOrigin.y + a->sizlBitmap.cy, 0);  // ...and stands on it
  EXPECT_GT(g->ptlOrigin.y + g->sizlBitmap.cy, 2);  // 'g' descends below it

  Canvas c(80, 60);
  BRUSHOBJ fore = Solid();
  ASSERT_TRUE(EngTextOut(c.so(), so, font->get(), nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  auto ink = expected_ink(so, font->get());
  // Guards the comparison below, which an empty set and a blank canvas would also pass.
  ASSERT_GT(ink.size(), 40u);
  for (LONG y = 0; y < c.cy(); ++y)
    for (LONG x = 0; x < c.cx(); ++x) ASSERT_EQ(c.inked(x, y), ink.count({x, y}) == 1) << x << "," << y;
  for (auto [x, y] : ink) {  // the background box holds the ink
    EXPECT_TRUE(x >= so->rclBkGround.left && x < so->rclBkGround.right);
    EXPECT_TRUE(y >= so->rclBkGround.top && y < so->rclBkGround.bottom);
  }
}

// Positions must rise strictly across batch borders, so a repeated or restarted batch fails.
// last_x starts at -1 because the first glyph sits at x 0.
TEST_F(TextOutTest, LongStringsEnumerateInBatchesUntilFalse) {
  auto font = EngineFont::Open(u"Courier New", -10, FW_NORMAL);
  ASSERT_TRUE(font);
  std::u16string s(75, u'x');
  auto text = EngineString::Layout(*font, s, POINTL{0, 20});
  ULONG total = 0;
  int calls = 0;
  LONG last_x = -1;
  STROBJ_vEnumStart(text->get());
  // The limit of 100 calls stops an enumeration that never returns FALSE.
  for (BOOL more = TRUE; more && calls < 100; ++calls) {
    ULONG n = 0;
    GLYPHPOS* gp = nullptr;
    more = STROBJ_bEnum(text->get(), &n, &gp);
    for (ULONG i = 0; i < n; ++i) {
      EXPECT_GT(gp[i].ptl.x, last_x);
      last_x = gp[i].ptl.x;
    }
    total += n;
  }
  EXPECT_EQ(total, 75u);
  EXPECT_GT(calls, 1);
  STROBJ foreign{};
  ULONG n = 0;
  GLYPHPOS* gp = nullptr;
  // The error is DDI_ERROR and not FALSE, because FALSE means that the last batch was delivered.
  EXPECT_EQ(STROBJ_bEnum(&foreign, &n, &gp), BOOL(DDI_ERROR));
}

TEST_F(TextOutTest, OpaqueRectangleUnderGlyphsAndExtraRectanglesOverThem) {
  auto font = EngineFont::Open(u"Arial", -20, FW_NORMAL);
  ASSERT_TRUE(font);
  auto text = EngineString::Layout(*font, u"Hi", POINTL{8, 26});
  Canvas c(60, 40);
  BRUSHOBJ fore = Solid(7), back = Solid(2);
  RECTL opaque{4, 4, 50, 34};
  // The all-zero rectangle ends the list. Reading on would paint the whole 60 by 40 canvas with 7
  // and fail every pixel expected to be 2 or 0.
  RECTL extra[] = {{8, 28, 40, 30}, {0, 0, 0, 0}, {0, 0, 60, 40}};  // the last lies past the terminator
  ASSERT_TRUE(EngTextOut(c.so(), text->get(), font->get(), nullptr, extra, &opaque, &fore, &back, nullptr, kCopyPen));
  auto ink = expected_ink(text->get(), font->get());
  for (LONG y = 0; y < c.cy(); ++y)
    for (LONG x = 0; x < c.cx(); ++x) {
      bool in_opaque = x >= 4 && x < 50 && y >= 4 && y < 34, underline = x >= 8 && x < 40 && y >= 28 && y < 30;
      // Glyphs and underline share the fore brush and win over the opaque box: (8, 28) is 7, (45,
      // 28) is 2 and (2, 2) is 0.
      BYTE want = ink.count({x, y}) || underline ? 7 : in_opaque ? 2 : 0;
      ASSERT_EQ(c.at(x, y), want) << x << "," << y << "\n" << c.picture();
    }
}

TEST_F(TextOutTest, JapaneseGlyphIsRenderedFromTheMinchoFace) {
  auto mincho = EngineFont::Open(u"ＭＳ 明朝", -32, FW_NORMAL);
  auto gothic = EngineFont::Open(u"ＭＳ ゴシック", -32, FW_NORMAL);
  ASSERT_TRUE(mincho && gothic);
  EXPECT_EQ(file_name(mincho->file()), "ipam.ttf");
  HGLYPH hg = mincho->GlyphOf(U'明');
  ASSERT_NE(hg, 0u);  // the face has the character
  const GLYPHBITS* gb = mincho->Glyph(hg)->gdf.pgb;
  // An ideograph fills most of its square em box.
  EXPECT_GE(gb->sizlBitmap.cx, 20);
  // Allows one pixel beyond the 32-pixel em.
  EXPECT_LE(gb->sizlBitmap.cx, 33);
  EXPECT_GE(gb->sizlBitmap.cy, 20);
  EXPECT_LE(gb->sizlBitmap.cy, 33);
  EXPECT_EQ(FXTOLROUND(mincho->Glyph(hg)->fxD), 32);  // full width
  // The origin leaves room around the glyph on a 48 by 48 canvas; clipped ink would make the count
  // below fall short of the expected set.
  auto text = EngineString::Layout(*mincho, u"明", POINTL{4, 36});
  auto gtext = EngineString::Layout(*gothic, u"明", POINTL{4, 36});
  Canvas m(48, 48), g(48, 48);
  BRUSHOBJ fore = Solid();
  ASSERT_TRUE(
      EngTextOut(m.so(), text->get(), mincho->get(), nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  ASSERT_TRUE(
      EngTextOut(g.so(), gtext->get(), gothic->get(), nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen));
  EXPECT_EQ(size_t(m.count()), expected_ink(text->get(), mincho->get()).size());
  EXPECT_GT(m.count(), 80) << m.picture();
  // Same character, size and origin, so only a different face can make the pictures differ.
  EXPECT_NE(m.picture(), g.picture());
}

}  // namespace
