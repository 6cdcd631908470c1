// Drawing on memory DCs: the engine draws into the selected bitmap, checked pixel by pixel.
#include <windows.h>
#include <wingdi.h>

#include <string>
#include <vector>

#include "gdi/engine_font.h"
#include "testkit/machine_test.h"

namespace {

class MemoryDcTest : public testkit::MachineTest {
 protected:
  // The DC goes first, because a bitmap still selected into a DC cannot be deleted. The null
  // checks cover tests that have already released their canvas.
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    if (bitmap_) DeleteObject(bitmap_);
    MachineTest::TearDown();
  }

  // A top-down 24 bpp DIB section of w x h, white, selected into a new memory DC.
  uint8_t* Canvas(LONG w, LONG h) {
    BITMAPINFO info{};
    // The negative height makes row 0 the first row in memory, so pixel x of the top row starts at
    // byte 3 * x. Rows are padded to a multiple of 4 bytes.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_TRUE(bitmap_ && dc_ && bits);
    // A new memory DC holds only a 1 x 1 monochrome bitmap, so the selection has to come before
    // the first drawing call.
    SelectObject(dc_, bitmap_);
    PatBlt(dc_, 0, 0, w, h, WHITENESS);
    return static_cast<uint8_t*>(bits);
  }

  // The rows of the canvas as '#' (black), '.' (white) and '?' (anything else).
  std::vector<std::string> Picture(LONG w, LONG h) const {
    std::vector<std::string> rows;
    for (LONG y = 0; y < h; ++y) {
      std::string row;
      for (LONG x = 0; x < w; ++x) {
        // A pixel outside the bitmap or the clip reads as CLR_INVALID and shows as '?'.
        COLORREF c = GetPixel(dc_, x, y);
        row += c == RGB(0, 0, 0) ? '#' : c == RGB(255, 255, 255) ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Both are owned by the fixture. Canvas overwrites them without releasing the old ones, so a
  // test that calls it repeatedly must delete and null them in between.
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

TEST_F(MemoryDcTest, ShapesLandWhereWindowsPutsThem) {
  struct {
    const char* name;
    void (*draw)(HDC);
    std::vector<std::string> picture;
  } cases[] = {
      {"Rectangle outline covers right-1 and bottom-1",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         Rectangle(dc, 1, 1, 6, 5);
       },
       {"......", ".#####", ".#...#", ".#...#", ".#####", "......"}},
      {"Rectangle with a null pen is one pixel smaller",
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         // With no outline the fill still leaves out the right and bottom edges: columns 1 to 3
         // and rows 1 to 2.
         Rectangle(dc, 1, 1, 5, 4);
       },
       {"......", ".###..", ".###..", "......", "......", "......"}},
      {"LineTo leaves out its last pixel",
       [](HDC dc) {
         MoveToEx(dc, 0, 2, nullptr);
         LineTo(dc, 5, 2);
       },
       {"......", "......", "#####.", "......", "......", "......"}},
      {"A dotted pen draws three pixels on, three off",
       [](HDC dc) {
         HGDIOBJ old = SelectObject(dc, CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
         MoveToEx(dc, 0, 1, nullptr);
         LineTo(dc, 6, 1);
         // The inner call puts the old pen back and returns the dotted one, which can be deleted
         // only once it is no longer selected.
         DeleteObject(SelectObject(dc, old));
       },
       {"......", "###...", "......", "......", "......", "......"}},
      {"FillRgn fills only the region under the clip",
       [](HDC dc) {
         HRGN a = CreateRectRgn(0, 0, 3, 3), b = CreateRectRgn(3, 3, 6, 6);
         CombineRgn(a, a, b, RGN_OR);
         // The region is two 3 x 3 squares that meet at a corner. The clip takes away column 0 of
         // the first square and row 5 of the second, as the picture shows.
         IntersectClipRect(dc, 1, 0, 6, 5);
         FillRgn(dc, a, HBRUSH(GetStockObject(BLACK_BRUSH)));
         DeleteObject(a);
         DeleteObject(b);
       },
       {".##...", ".##...", ".##...", "...###", "...###", "......"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own DC, so pens, brushes and clips selected by one drawing function do
    // not reach the next.
    Canvas(6, 6);
    c.draw(dc_);
    EXPECT_EQ(Picture(6, 6), c.picture);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    // Nulled so that TearDown does not delete the same handles again after the last case.
    dc_ = nullptr;
    bitmap_ = nullptr;
  }
}

TEST_F(MemoryDcTest, SolidColoursAreStoredAsDibBytesBlueFirst) {
  uint8_t* bits = Canvas(4, 1);
  HGDIOBJ old = SelectObject(dc_, CreateSolidBrush(RGB(0xFF, 0x20, 0x01)));
  // Paints only pixel 1, whose bytes are 3 to 5. The three channel values differ, so a swapped
  // byte order shows.
  ASSERT_TRUE(PatBlt(dc_, 1, 0, 1, 1, PATCOPY));
  EXPECT_EQ(bits[3], 0x01);
  EXPECT_EQ(bits[4], 0x20);
  EXPECT_EQ(bits[5], 0xFF);
  EXPECT_EQ(bits[0], 0xFF);  // untouched white
  EXPECT_EQ(SetPixel(dc_, 3, 0, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc_, 3, 0), RGB(1, 2, 3));
  // Column 4 is one past the right edge of the 4-pixel canvas.
  EXPECT_EQ(GetPixel(dc_, 4, 0), CLR_INVALID);
  DeleteObject(SelectObject(dc_, old));
}

// A 2 x 2 DIB whose first row in memory is black, white, the second white, white.
struct TwoByTwo {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info{};
  uint8_t bits[16]{};
  TwoByTwo(WORD bpp, LONG height) {
    info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, height, 1, bpp, BI_RGB, 0, 0, 0, 0, 0};
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    // Rows are padded to 4 bytes: two pixels take 4 bytes at 1 and 8 bpp, and 8 bytes at 24 and 32
    // bpp. Two rows of 8 are the most that bits has to hold.
    int bytes = bpp / 8, row = ((2 * bpp + 31) / 32) * 4;
    if (bpp == 1) {
      // The high bit is the leftmost pixel, so 0x7F is one black pixel followed by white ones.
      // Colour 0 stays black from the zero initialisation.
      bits[0] = 0x7F, bits[row] = 0xFF;
      return;
    }
    for (int i = 0; i < 2 * row; ++i) bits[i] = 0;
    // White is palette index 1 at 8 bpp, but all bytes 0xFF at 24 and 32 bpp.
    auto white = [&](int offset) {
      for (int k = 0; k < bytes; ++k) bits[offset + k] = bpp == 8 ? 1 : 0xFF;
    };
    white(bytes), white(row), white(row + bytes);
  }
  // The header is followed directly by the colour table, the layout of a BITMAPINFO with more than
  // one colour, so the cast lets GDI read the whole table.
  const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

// A bottom-up DIB's first row in memory is the picture's bottom row; a top-down one's its top row.
TEST_F(MemoryDcTest, StretchDIBitsReadsEachDepthInTheDibsRowOrder) {
  for (WORD bpp : {1, 8, 24, 32})
    for (LONG height : {2, -2}) {
      SCOPED_TRACE(std::to_string(bpp) + " bpp, height " + std::to_string(height));
      Canvas(2, 2);
      TwoByTwo dib(bpp, height);
      // The return value is the number of scan lines copied, which is 2 for either sign of the
      // height.
      EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 2);
      EXPECT_EQ(Picture(2, 2),
                height > 0 ? (std::vector<std::string>{"..", "#."}) : (std::vector<std::string>{"#.", ".."}));
      DeleteDC(dc_);
      DeleteObject(bitmap_);
      dc_ = nullptr;
      bitmap_ = nullptr;
    }
}

TEST_F(MemoryDcTest, StretchDIBitsScalesAndMirrors) {
  Canvas(4, 4);
  TwoByTwo dib(24, -2);  // top-left black
  // A start of 4 with a width of -4 draws leftwards over columns 3 to 0. The black pixel at the
  // top left of the source becomes a 2 x 2 block at the top right. The result is still 2, as it
  // counts source lines and not the 4 rows drawn.
  EXPECT_EQ(StretchDIBits(dc_, 4, 0, -4, 4, 0, 0, 2, 2, dib.bits, dib.bmi(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(Picture(4, 4), (std::vector<std::string>{"..##", "..##", "....", "...."}));
  EXPECT_EQ(StretchDIBits(dc_, 0, 0, 2, 2, 0, 0, 2, 2, dib.bits, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// A monochrome device bitmap copied to colour: 0 bits take the text colour, 1 bits the background colour.
TEST_F(MemoryDcTest, MonochromeBitmapsTakeTheDestinationsTextAndBackgroundColours) {
  Canvas(4, 4);
  HDC mono = CreateCompatibleDC(nullptr);
  // Each row of a device bitmap is padded to 2 bytes, hence the zero after each data byte.
  const uint8_t rows[8] = {0x3F, 0, 0xFF, 0};  // row 0: 0 0 1 1 ..., row 1 all 1
  HBITMAP bm = CreateBitmap(4, 2, 1, 1, rows);
  HGDIOBJ old = SelectObject(mono, bm);
  ASSERT_TRUE(BitBlt(dc_, 0, 1, 4, 1, mono, 0, 0, SRCCOPY));
  EXPECT_EQ(Picture(4, 4), (std::vector<std::string>{"....", "##..", "....", "...."}));
  SetTextColor(dc_, RGB(255, 255, 255));
  SetBkColor(dc_, RGB(0, 0, 0));
  // With the colours swapped, row 0 (0 0 1 1) turns out white, white, black, black and row 1 (all
  // ones) all black. Row 1 of the canvas keeps the result of the first copy, as colours apply at
  // the time of the blit.
  ASSERT_TRUE(BitBlt(dc_, 0, 2, 4, 2, mono, 0, 0, SRCCOPY));
  EXPECT_EQ(Picture(4, 4), (std::vector<std::string>{"....", "##..", "..##", "####"}));
  SelectObject(mono, old);
  DeleteObject(bm);
  DeleteDC(mono);
}

}  // namespace

namespace {

class MemoryTextTest : public MemoryDcTest {};

// With TA_TOP | TA_LEFT the text cell starts at (x, y): ink stays inside the cell the extent gives, and
// ETO_OPAQUE fills its rectangle with the background colour.
TEST_F(MemoryTextTest, GlyphsStayInTheirCellAndOpaqueFillsTheRectangle) {
  if (winplat::engine::FontFileFor(u"Arial", FW_NORMAL).empty()) GTEST_SKIP() << "no installed font";
  const LONG w = 64, h = 32;
  Canvas(w, h);
  // The negative height asks for a character height of 16 rather than a cell height. Antialiasing
  // is off so that ink is pure black, the only colour counted below.
  HFONT font =
      CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, u"Arial");
  HGDIOBJ old = SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SIZE extent{};
  // Measured after the font is selected, since the extent depends on the font currently in the DC.
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"HH", 2, &extent));
  ASSERT_TRUE(TextOutW(dc_, 10, 4, u"HH", 2));
  int inside = 0, outside = 0;
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      bool in = x >= 10 && x < 10 + extent.cx && y >= 4 && y < 4 + extent.cy;
      if (GetPixel(dc_, x, y) == RGB(0, 0, 0)) ++(in ? inside : outside);
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  SetBkColor(dc_, RGB(0, 0, 0));
  RECT r{40, 20, 44, 23};
  // The empty string draws no glyphs, so only the opaque rectangle is painted. It is half-open:
  // (43,22) is its last pixel, and (44,22) and (43,23) must stay white.
  ASSERT_TRUE(ExtTextOutW(dc_, 40, 20, ETO_OPAQUE, &r, u"", 0, nullptr));
  EXPECT_EQ(GetPixel(dc_, 40, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 43, 22), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 44, 22), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc_, 43, 23), RGB(255, 255, 255));
  DeleteObject(SelectObject(dc_, old));
}

}  // namespace
