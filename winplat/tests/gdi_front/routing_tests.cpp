// Which driver entry each drawing call of a printer DC reaches, with what ROP, mix, clip complexity,
// brush, source palette and stretch mode; and the engine drawing when the surface does not hook a call.
#include <winddi.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/gdi_printer_dc.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gdi/engine_font.h"
#include "testkit/machine_test.h"
#include "testkit/printer_dc.h"

namespace {

constexpr char16_t kPrinter[] = u"Recording Printer";
constexpr ULONG kAllHooks = HOOK_PLGBLT | HOOK_ALPHABLEND | HOOK_GRADIENTFILL | HOOK_TRANSPARENTBLT | HOOK_BITBLT |
                            HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                            HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_STRETCHBLTROP;

// A 2 x 2 DIB of `bpp` (1 or 24) with its colour table.
struct Dib {
  BITMAPINFOHEADER h{};
  RGBQUAD colours[2]{};
  uint8_t bits[16]{};
  Dib(WORD bpp, LONG height) {
    h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, height, 1, bpp, BI_RGB, 0, 0, 0, 0, 0};
    colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&h); }
};

class RoutingTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(testkit::install_graphics_printer(kPrinter, TESTGDI_PATH), kPrinter);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
    MachineTest::TearDown();
  }

  HDC Open(ULONG hooks, ULONG caps = 0) {
    winplat::SetMachineSetting("testgdi", "Surface", "bitmap");
    winplat::SetMachineSetting("testgdi", "Hooks", Hex(hooks));
    winplat::SetMachineSetting("testgdi", "Caps", Hex(caps));
    dc_ = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    EXPECT_NE(dc_, nullptr);
    return dc_;
  }

  static std::string Hex(ULONG v) {
    std::string s;
    for (int shift = 28; shift >= 0; shift -= 4) s += "0123456789ABCDEF"[(v >> shift) & 0xF];
    return s;
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(root() / "log" / "testgdi_drawing.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // 0 black, 1 white, as the surface's palette has them.
  int Pixel(int x, int y) const {
    SURFOBJ* so = winplat::PrinterDCFromHandle(dc_)->band_bitmap();
    const auto* row = static_cast<const uint8_t*>(so->pvScan0) + ptrdiff_t(y) * so->lDelta;
    return (row[x / 8] >> (7 - x % 8)) & 1;
  }

  void Whiten() { PatBlt(dc_, 0, 0, 64, 32, WHITENESS); }

  HDC dc_ = nullptr;
};

struct Case {
  const char* name;
  ULONG hooks;
  std::function<BOOL(HDC)> draw;
  std::vector<std::string> calls;  // the log lines expected, in order
};

HBRUSH Solid(HDC dc, COLORREF c) { return HBRUSH(SelectObject(dc, CreateSolidBrush(c))); }

// Runs `blit` with a memory DC holding a 4 x 4 bitmap of `bpp` as its source.
BOOL FromMemory(WORD bpp, const std::function<BOOL(HDC)>& blit) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, bpp, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  BOOL ok = blit(mem);
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return ok;
}

BOOL TwoRectRegion(HDC dc, bool fill) {
  HRGN a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(10, 10, 14, 14);
  CombineRgn(a, a, b, RGN_OR);
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  BOOL ok = fill ? FillRgn(dc, a, black) : (SelectObject(dc, black), PaintRgn(dc, a));
  DeleteObject(a);
  DeleteObject(b);
  return ok;
}

TEST_F(RoutingTest, EachCallReachesItsHookedEntryWithWhatGdiPasses) {
  const Dib one(1, -2), colour(24, 2);
  const Case cases[] = {
      {"PatBlt PATCOPY, solid black",
       HOOK_BITBLT,
       [](HDC dc) {
         Solid(dc, RGB(0, 0, 0));
         return PatBlt(dc, 1, 2, 8, 4, PATCOPY);
       },
       {"DrvBitBlt rop=F0F0 clip=0 src=none solid=0 rect=1,2,9,6"}},
      {"PatBlt past the edge is cut at the surface",
       HOOK_BITBLT,
       [](HDC dc) { return PatBlt(dc, 60, 0, 8, 4, BLACKNESS); },
       {"DrvBitBlt rop=0 clip=0 src=none brush=none rect=60,0,64,4"}},
      {"Rectangle with a null pen is a pattern copy one pixel smaller",
       HOOK_BITBLT,
       [](HDC dc) {
         SelectObject(dc, GetStockObject(NULL_PEN));
         return Rectangle(dc, 2, 2, 10, 6);
       },
       {"DrvBitBlt rop=F0F0 clip=0 src=none solid=1 rect=2,2,9,5"}},
      {"IntersectClipRect gives a rectangle clip",
       HOOK_BITBLT,
       [](HDC dc) {
         IntersectClipRect(dc, 0, 0, 4, 4);
         return PatBlt(dc, 0, 0, 8, 8, BLACKNESS);
       },
       {"DrvBitBlt rop=0 clip=1 bounds=0,0,4,4 src=none brush=none rect=0,0,8,8"}},
      {"A rectangle clip is cut to the call's extent",
       HOOK_BITBLT,
       [](HDC dc) {
         IntersectClipRect(dc, 0, 0, 20, 20);
         return PatBlt(dc, 2, 2, 8, 30, BLACKNESS);
       },
       {"DrvBitBlt rop=0 clip=1 bounds=2,2,10,20 src=none brush=none rect=2,2,10,32"}},
      {"FillRgn of two rectangles: complex clip, copy-pen mix",
       HOOK_PAINT,
       [](HDC dc) { return TwoRectRegion(dc, true); },
       {"DrvPaint mix=D0D clip=3 bounds=0,0,14,14 solid=0"}},
      {"PaintRgn takes the DC's ROP2",
       HOOK_PAINT,
       [](HDC dc) {
         SetROP2(dc, R2_NOT);
         return TwoRectRegion(dc, false);
       },
       {"DrvPaint mix=606 clip=3 bounds=0,0,14,14 solid=0"}},
      {"LineTo with a cosmetic pen",
       HOOK_LINETO,
       [](HDC dc) {
         MoveToEx(dc, 1, 2, nullptr);
         return LineTo(dc, 30, 2);
       },
       {"DrvLineTo mix=D0D clip=0 solid=0 from=1,2 to=30,2"}},
      {"LineTo without DrvLineTo becomes a stroked path",
       HOOK_STROKEPATH,
       [](HDC dc) {
         MoveToEx(dc, 1, 2, nullptr);
         return LineTo(dc, 30, 2);
       },
       {"DrvStrokePath mix=D0D clip=0 solid=0 geometric=0 styles=0"}},
      {"Polyline",
       HOOK_STROKEPATH | HOOK_LINETO,
       [](HDC dc) {
         POINT p[] = {{1, 1}, {20, 1}, {20, 20}};
         return Polyline(dc, p, 3);
       },
       {"DrvStrokePath mix=D0D clip=0 solid=0 geometric=0 styles=0"}},
      {"Polygon with pen and brush, winding",
       HOOK_STROKEANDFILLPATH,
       [](HDC dc) {
         SetPolyFillMode(dc, WINDING);
         POINT p[] = {{1, 1}, {20, 1}, {10, 20}};
         return Polygon(dc, p, 3);
       },
       {"DrvStrokeAndFillPath mix=D0D clip=0 solid=1 mode=2"}},
      {"Ellipse without stroke-and-fill: fill, then stroke",
       HOOK_FILLPATH | HOOK_STROKEPATH,
       [](HDC dc) { return Ellipse(dc, 2, 2, 20, 12); },
       {"DrvFillPath mix=D0D clip=0 solid=1 mode=1", "DrvStrokePath mix=D0D clip=0 solid=0 geometric=0 styles=0"}},
      {"StretchDIBits 1 bpp same size: DrvCopyBits with the DIB's palette",
       HOOK_COPYBITS | HOOK_BITBLT,
       [&](HDC dc) { return StretchDIBits(dc, 4, 4, 2, 2, 0, 0, 2, 2, one.bits, one.info(), DIB_RGB_COLORS, SRCCOPY); },
       {"DrvCopyBits clip=0 src=1 pal=2:0:FFFFFF rect=4,4,6,6"}},
      {"StretchDIBits SRCCOPY without DrvCopyBits: DrvBitBlt",
       HOOK_BITBLT,
       [&](HDC dc) { return StretchDIBits(dc, 4, 4, 2, 2, 0, 0, 2, 2, one.bits, one.info(), DIB_RGB_COLORS, SRCCOPY); },
       {"DrvBitBlt rop=CCCC clip=0 src=1 pal=2:0:FFFFFF brush=none rect=4,4,6,6"}},
      {"StretchDIBits 24 bpp stretched, HALFTONE with the brush origin",
       HOOK_STRETCHBLT,
       [&](HDC dc) {
         SetStretchBltMode(dc, HALFTONE);
         SetBrushOrgEx(dc, 3, 5, nullptr);
         return StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 2, colour.bits, colour.info(), DIB_RGB_COLORS, SRCCOPY);
       },
       {"DrvStretchBlt mode=4 ca=24 org=3,5 clip=0 src=5 pal=0 rect=0,0,8,8"}},
      {"Mirrored StretchDIBits keeps the inverted destination",
       HOOK_STRETCHBLT,
       [&](HDC dc) {
         return StretchDIBits(dc, 8, 0, -8, 8, 0, 0, 2, 2, colour.bits, colour.info(), DIB_RGB_COLORS, SRCCOPY);
       },
       {"DrvStretchBlt mode=1 ca=24 org=0,0 clip=0 src=5 pal=0 rect=8,0,0,8"}},
      {"StretchDIBits with another ROP: DrvStretchBltROP",
       HOOK_STRETCHBLTROP | HOOK_STRETCHBLT,
       [&](HDC dc) {
         return StretchDIBits(dc, 0, 0, 8, 8, 0, 0, 2, 2, one.bits, one.info(), DIB_RGB_COLORS, NOTSRCCOPY);
       },
       {"DrvStretchBltROP rop=3333 mode=1 ca=24 org=0,0 clip=0 src=1 pal=2:0:FFFFFF rect=0,0,8,8"}},
      {"BitBlt from a 1 bpp memory DC",
       HOOK_BITBLT,
       [](HDC dc) { return FromMemory(1, [dc](HDC mem) { return BitBlt(dc, 2, 2, 4, 4, mem, 0, 0, SRCCOPY); }); },
       {"DrvBitBlt rop=CCCC clip=0 src=1 pal=2:0:FFFFFF brush=none rect=2,2,6,6"}},
      {"PlgBlt",
       HOOK_PLGBLT,
       [](HDC dc) {
         POINT p[] = {{10, 2}, {14, 2}, {10, 6}};
         return FromMemory(1, [&](HDC mem) { return PlgBlt(dc, p, mem, 0, 0, 4, 4, nullptr, 0, 0); });
       },
       {"DrvPlgBlt mode=1 ca=24 org=0,0 clip=0 src=1 pal=2:0:FFFFFF p0=10,2"}},
      {"AlphaBlend",
       HOOK_ALPHABLEND,
       [](HDC dc) {
         BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
         return FromMemory(32, [&](HDC mem) { return AlphaBlend(dc, 0, 0, 8, 8, mem, 0, 0, 4, 4, bf); });
       },
       {"DrvAlphaBlend alpha=128 clip=0 src=6 pal=0 rect=0,0,8,8"}},
      {"TransparentBlt passes the colour as the source's pixel value",
       HOOK_TRANSPARENTBLT,
       [](HDC dc) {
         return FromMemory(
             1, [&](HDC mem) { return TransparentBlt(dc, 0, 0, 4, 4, mem, 0, 0, 4, 4, RGB(255, 255, 255)); });
       },
       {"DrvTransparentBlt trans=1 clip=0 src=1 pal=2:0:FFFFFF rect=0,0,4,4"}},
      {"GradientFill of a rectangle",
       HOOK_GRADIENTFILL,
       [](HDC dc) {
         TRIVERTEX v[] = {{0, 0, 0, 0, 0, 0}, {16, 8, 0xFF00, 0xFF00, 0xFF00, 0}};
         GRADIENT_RECT r{0, 1};
         return GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
       },
       {"DrvGradientFill mode=0 vertices=2 clip=0 rect=0,0,16,8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root() / "log" / "testgdi_drawing.log");
    HDC dc = Open(c.hooks);
    ASSERT_TRUE(c.draw(dc));
    EXPECT_EQ(Log(), c.calls);
    DeleteDC(dc);
    dc_ = nullptr;
  }
}

TEST_F(RoutingTest, DeviceThatDithersOnRealizeGetsTheColourAsADitherRequest) {
  HDC dc = Open(HOOK_BITBLT, GCAPS_DITHERONREALIZE);
  Solid(dc, RGB(0x12, 0x34, 0x56));
  ASSERT_TRUE(PatBlt(dc, 0, 0, 4, 4, PATCOPY));
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"DrvRealizeBrush hatch=80563412",
                                      "DrvBitBlt rop=F0F0 clip=0 src=none solid=FFFFFFFF realized rect=0,0,4,4"}));
  // A colour that is exactly an entry of the device palette stays solid with that index.
  for (auto [colour, line] : {std::pair{RGB(0, 0, 0), "DrvBitBlt rop=F0F0 clip=0 src=none solid=0 rect=0,0,4,4"},
                              std::pair{RGB(255, 255, 255), "DrvBitBlt rop=F0F0 clip=0 src=none solid=1 rect=0,0,4,4"}}) {
    std::filesystem::remove(root() / "log" / "testgdi_drawing.log");
    DeleteObject(Solid(dc, colour));
    ASSERT_TRUE(PatBlt(dc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(Log(), std::vector<std::string>{line});
  }
}

TEST_F(RoutingTest, UnhookedCallsAreDrawnByTheEngineOnTheSurface) {
  HDC dc = Open(0);
  Whiten();
  Solid(dc, RGB(0, 0, 0));
  ASSERT_TRUE(PatBlt(dc, 2, 0, 3, 2, PATCOPY));
  MoveToEx(dc, 0, 10, nullptr);
  ASSERT_TRUE(LineTo(dc, 6, 10));
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(2, 0), 0);
  EXPECT_EQ(Pixel(4, 1), 0);
  EXPECT_EQ(Pixel(5, 0), 1);
  EXPECT_EQ(Pixel(0, 10), 0);
  EXPECT_EQ(Pixel(5, 10), 0);
  EXPECT_EQ(Pixel(6, 10), 1);  // the last pixel of a line is not drawn
}

TEST_F(RoutingTest, TextGoesToDrvTextOutWithTheOpaqueRectangleWhenAsked) {
  if (winplat::engine::FontFileFor(u"Arial", FW_NORMAL).empty()) GTEST_SKIP() << "no installed font";
  HDC dc = Open(kAllHooks);
  HFONT font =
      CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, u"Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(dc, 1, 1, 0, nullptr, u"AB", 2, nullptr));
  RECT r{0, 0, 30, 20};
  ASSERT_TRUE(ExtTextOutW(dc, 1, 1, ETO_OPAQUE, &r, u"AB", 2, nullptr));
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc, u"AB", 2, &extent));
  EXPECT_GT(extent.cx, 0);
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc, &tm));
  EXPECT_EQ(extent.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(Log(), (std::vector<std::string>{"DrvTextOut mix=D0D clip=0 glyphs=2 solid=0 opaque rect=none",
                                             "DrvTextOut mix=D0D clip=0 glyphs=2 solid=0 opaque rect=0,0,30,20"}));
  DeleteObject(SelectObject(dc, old));
}

}  // namespace
