// Whole jobs drawn as an application draws them: CreateDC on the installed driver, shapes, bitmaps, text
// and a grey region through the GDI front, and the spooled stream read back by the independent decoder
// and held against the band bitmap as it stood when each page ended.
#include <gtest/gtest.h>
#include <winplat/engine_record_control.h>
#include <winplat/gdi_printer_dc.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "gdi_test_support.h"
#include "testkit/printer_dc.h"
#include "testkit/spool.h"

namespace {

// Ten millimetres of tape in raster lines at the model's resolution: the longest trailing feed a trimmed
// label keeps.
constexpr int kTenMmLines = kModelDpi == 300 ? 118 : 141;
constexpr int kLabelMm = 40;
constexpr int kTape18mm = 262;
// A solid RGB(128,128,128) brush is grey level (5R+9G+2B)/16 = 128; the default dithering (the coarse 8x8
// matrix) leaves 16 of its 64 dots black at that level.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr double kGreyBlack = 16.0 / 64;

struct Variant {
  const char* name;
  short orientation;
  INT32 mirror;  // mirrorIndex
  INT32 trim;    // autoCutAtEnd on a continuous tape
};
constexpr Variant kVariants[] = {
    {"Landscape", DMORIENT_LANDSCAPE, 0, 0},
    {"Portrait", DMORIENT_PORTRAIT, 0, 0},
    {"Mirror", DMORIENT_LANDSCAPE, 1, 0},
    {"Trim", DMORIENT_LANDSCAPE, 0, 1},
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// The band bitmap copied just before EndPage; `width` x `height` is the drawn page (HORZRES x VERTRES).
struct Page {
  int width = 0, height = 0;
  LONG stride = 0;
  std::vector<BYTE> bits;
  bool Black(int x, int y) const { return !((bits[size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1); }
  int BlackIn(const RECT& r) const {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += Black(int(x), int(y));
    return n;
  }
};

// Page positions by distance along the tape and across it, so one drawing serves both orientations.
struct Frame {
  bool portrait;
  POINT P(int along, int across) const { return portrait ? POINT{across, along} : POINT{along, across}; }
  RECT R(int along0, int across0, int along1, int across1) const {
    POINT a = P(along0, across0), b = P(along1, across1);
    return RECT{a.x, a.y, b.x, b.y};
  }
};

// Where page 1's pieces go (along0, across0, along1, across1); nothing is drawn outside kInk.
constexpr RECT kInk{20, 10, 424, 154};
constexpr RECT kPatRect{20, 10, 60, 50};
constexpr RECT kMono{70, 10, 102, 42};     // 32 x 32, 1:1
constexpr RECT kStretch{110, 10, 158, 58};  // 16 x 16 source, three times
constexpr POINT kText{165, 10};
constexpr RECT kTextBox{165, 10, 225, 70};
constexpr POINT kLine[2] = {{240, 10}, {280, 140}};
constexpr POINT kTriangle[3] = {{290, 10}, {350, 10}, {320, 140}};
constexpr RECT kGreyRects[2] = {{360, 10, 392, 74}, {392, 90, 424, 154}};
constexpr RECT kPage2Rect{30, 20, 130, 100};

RECT At(const Frame& f, const RECT& r) { return f.R(r.left, r.top, r.right, r.bottom); }
POINT At(const Frame& f, POINT p) { return f.P(p.x, p.y); }

std::vector<BYTE> MonoBits() { return gditest::RandomBytes(size_t{32} * 4, 5); }  // 32 rows of 4 bytes, 1 = white

void DrawPage1(HDC dc, const Frame& f) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  RECT r = At(f, kPatRect);
  EXPECT_TRUE(PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY));

  std::vector<BYTE> mono = MonoBits();
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateBitmap(32, 32, 1, 1, mono.data());
  EXPECT_TRUE(mem && bmp);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  r = At(f, kMono);
  EXPECT_TRUE(BitBlt(dc, r.left, r.top, 32, 32, mem, 0, 0, SRCCOPY));
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);

  // Left half black, right half white, top-down.
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -16, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<BYTE> rgb(size_t{16} * 48, 0);
  for (ptrdiff_t y = 0; y < 16; ++y) std::fill_n(rgb.begin() + y * 48 + 24, 24, BYTE{255});
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  r = At(f, kStretch);
  EXPECT_EQ(StretchDIBits(dc, r.left, r.top, 48, 48, 0, 0, 16, 16, rgb.data(), &bi, DIB_RGB_COLORS, SRCCOPY), 16);

  HFONT font = CreateFontW(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, u"Arial");
  EXPECT_NE(font, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  POINT t = At(f, kText);
  EXPECT_TRUE(ExtTextOutW(dc, t.x, t.y, 0, nullptr, u"AB", 2, nullptr));
  SelectObject(dc, oldFont);
  DeleteObject(font);

  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  POINT a = At(f, kLine[0]), b = At(f, kLine[1]);
  EXPECT_TRUE(MoveToEx(dc, a.x, a.y, nullptr));
  EXPECT_TRUE(LineTo(dc, b.x, b.y));

  SelectObject(dc, GetStockObject(NULL_PEN));
  POINT tri[3] = {At(f, kTriangle[0]), At(f, kTriangle[1]), At(f, kTriangle[2])};
  EXPECT_TRUE(Polygon(dc, tri, 3));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);

  RECT g0 = At(f, kGreyRects[0]), g1 = At(f, kGreyRects[1]);
  HRGN region = CreateRectRgnIndirect(&g0), second = CreateRectRgnIndirect(&g1);
  EXPECT_EQ(CombineRgn(region, region, second, RGN_OR), COMPLEXREGION);
  HBRUSH grey = CreateSolidBrush(kGrey);
  EXPECT_TRUE(FillRgn(dc, region, grey));
  DeleteObject(grey);
  DeleteObject(second);
  DeleteObject(region);
}

void DrawPage2(HDC dc, const Frame& f) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  RECT r = At(f, kPage2Rect);
  EXPECT_TRUE(Rectangle(dc, r.left, r.top, r.right, r.bottom));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

// The drawing itself, before it meets the band sender: each piece where it was put and nothing elsewhere.
void CheckPage1(const Page& pg, const Frame& f) {
  RECT ink = At(f, kInk), pat = At(f, kPatRect);
  EXPECT_EQ(pg.BlackIn(RECT{0, 0, pg.width, pg.height}), pg.BlackIn(ink)) << "ink outside the drawn pieces";
  EXPECT_EQ(pg.BlackIn(pat), (pat.right - pat.left) * (pat.bottom - pat.top)) << "PATCOPY rectangle";
  std::vector<BYTE> mono = MonoBits();
  RECT m = At(f, kMono);
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) wrong += pg.Black(m.left + x, m.top + y) != !((mono[y * 4 + x / 8] >> (7 - x % 8)) & 1);
  EXPECT_EQ(wrong, 0) << "1 bpp SRCCOPY";
  RECT s = At(f, kStretch);
  EXPECT_EQ(pg.BlackIn(RECT{s.left, s.top, s.left + 24, s.bottom}), 24 * 48) << "black half of the 24 bpp stretch";
  EXPECT_EQ(pg.BlackIn(RECT{s.left + 24, s.top, s.right, s.bottom}), 0) << "white half of the 24 bpp stretch";
  EXPECT_GT(pg.BlackIn(At(f, kTextBox)), 200) << "two glyphs";
  POINT l0 = At(f, kLine[0]), mid = At(f, POINT{260, 75}), l1 = At(f, kLine[1]);
  EXPECT_TRUE(pg.Black(l0.x, l0.y) && pg.Black(mid.x, mid.y)) << "line";
  EXPECT_FALSE(pg.Black(l1.x, l1.y)) << "a line leaves its last pixel";
  POINT centre = At(f, POINT{320, 53});
  EXPECT_TRUE(pg.Black(centre.x, centre.y)) << "triangle";
  for (const RECT& g : kGreyRects) {
    RECT r = At(f, g);
    double black = double(pg.BlackIn(r)) / double((r.right - r.left) * (r.bottom - r.top));
    EXPECT_NEAR(black, kGreyBlack, 0.05) << "grey region";
  }
}

void CheckPage2(const Page& pg, const Frame& f) {
  RECT r = At(f, kPage2Rect);
  int area = (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(pg.BlackIn(r), area);
  EXPECT_EQ(pg.BlackIn(RECT{0, 0, pg.width, pg.height}), area) << "page 2 holds only its rectangle";
}

// Dot k of tape line i: a row of a portrait page; a column of a landscape page read from the bottom up.
// Mirror printing turns every line end for end.
bool TapeDot(const Page& pg, const Variant& v, int i, int k) {
  bool portrait = v.orientation == DMORIENT_PORTRAIT;
  int across = portrait ? pg.width : pg.height;
  if (k >= across) return false;
  if (v.mirror) k = across - 1 - k;
  return portrait ? pg.Black(k, i) : pg.Black(i, pg.height - 1 - k);
}

void CheckLabel(const testkit::DecodedLabel& label, const Page& pg, const Variant& v) {
  bool portrait = v.orientation == DMORIENT_PORTRAIT;
  int lines = portrait ? pg.height : pg.width, across = portrait ? pg.width : pg.height;
  auto inked = [&](int i) {
    for (int k = 0; k < across; ++k)
      if (TapeDot(pg, v, i, k)) return true;
    return false;
  };
  int lead = 0, end = 0;
  while (lead < lines && !inked(lead)) ++lead;
  for (int i = lead; i < lines; ++i)
    if (inked(i)) end = i + 1;
  ASSERT_GT(end, 0);
  EXPECT_TRUE(label.pageEnd);
  EXPECT_EQ(label.lead, static_cast<uint32_t>(lead));
  // Trimmed: up to the last inked line, then a feed as long as the lead (at most ten millimetres).
  size_t expected = v.trim ? size_t(end + std::min(lead, kTenMmLines)) : size_t(lines);
  ASSERT_EQ(label.lines.size(), expected);
  EXPECT_EQ(label.length, label.lines.size()) << "the label length counts the lines that follow";
  int wrong = 0;
  for (size_t i = 0; i < label.lines.size(); ++i) {
    const testkit::RasterLine& line = label.lines[i];
    ASSERT_EQ(line.dots, (across + 7) / 8 * 8) << "line " << i;
    for (int k = 0; k < line.dots; ++k) {
      bool want = int(i) < lines && TapeDot(pg, v, int(i), k);
      if (line.Dot(k) != want && wrong++ == 0) ADD_FAILURE() << "first wrong dot: line " << i << " dot " << k;
    }
  }
  EXPECT_EQ(wrong, 0);
}

class MODEL_SUITE(DrawingEndToEnd) : public testkit::MachineTest, public testing::WithParamInterface<Variant> {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = testkit::install_graphics_printer(u"Orbell Label Printer", GDI_DRIVER_DLL);
    ASSERT_FALSE(printer_.empty());
  }

  DEVMODE_BUFFER DevMode(const Variant& v) const {
    DEVMODE_BUFFER dm{};
    EXPECT_TRUE(BuildDefaultDevMode(&dm, nullptr, printer_.c_str()));
    DEVMODEW& pub = dm.dm.dmPublic;
    pub.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH;
    pub.dmOrientation = v.orientation;
    pub.dmPaperSize = kTape18mm;
    pub.dmPaperLength = kLabelMm * 10;
    SetCustomLength(&dm.dm, FindTapeRow(kTape18mm), kLabelMm * 10);
    dm.dm.mirrorIndex = v.mirror;
    dm.dm.autoCutAtEnd = v.trim;
    return dm;
  }

  // The two-page job; pages_ gets each page's band bitmap as EndPage found it.
  std::vector<uint8_t> Print(const Variant& v) {
    DEVMODE_BUFFER dm = DevMode(v);
    HDC dc = CreateDCW(u"WINSPOOL", printer_.c_str(), nullptr, &dm.dm.dmPublic);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return {};
    winplat::PrinterDC* pdc = winplat::PrinterDCFromHandle(dc);
    EXPECT_NE(pdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawn labels", nullptr, nullptr, 0};
    int job = StartDocW(dc, &doc);
    EXPECT_GT(job, 0);
    Frame f{v.orientation == DMORIENT_PORTRAIT};
    for (int page = 0; page < 2 && pdc; ++page) {
      EXPECT_GT(StartPage(dc), 0);
      if (page == 0) DrawPage1(dc, f);
      else DrawPage2(dc, f);
      pages_.push_back(Snapshot(dc, pdc->band_bitmap()));
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    return job > 0 ? testkit::job_bytes(static_cast<DWORD>(job)) : std::vector<uint8_t>{};
  }

  static Page Snapshot(HDC dc, const SURFOBJ* band) {
    Page pg;
    EXPECT_NE(band, nullptr);
    if (!band) return pg;
    pg.width = GetDeviceCaps(dc, HORZRES);
    pg.height = GetDeviceCaps(dc, VERTRES);
    EXPECT_GT(band->lDelta, 0) << "a top-down band bitmap";
    EXPECT_GE(band->sizlBitmap.cx, pg.width);
    EXPECT_GE(band->sizlBitmap.cy, pg.height);
    pg.stride = band->lDelta;
    const auto* bits = static_cast<const BYTE*>(band->pvScan0);
    pg.bits.assign(bits, bits + size_t(pg.stride) * size_t(band->sizlBitmap.cy));
    return pg;
  }

  std::u16string printer_;
  std::vector<Page> pages_;
};

TEST_P(MODEL_SUITE(DrawingEndToEnd), DecodedLabelsAreTheDrawnPages) {
  const Variant& v = GetParam();
  std::vector<uint8_t> bytes = Print(v);
  ASSERT_EQ(pages_.size(), 2u);
  Frame f{v.orientation == DMORIENT_PORTRAIT};
  {
    SCOPED_TRACE("page 1 as drawn");
    CheckPage1(pages_[0], f);
  }
  {
    SCOPED_TRACE("page 2 as drawn");
    CheckPage2(pages_[1], f);
  }
  testkit::DecodedStream s = testkit::DecodeStream(bytes, kTestModel);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.header.checksumOk);
  EXPECT_EQ(s.header.dpi, kModelDpi);
  EXPECT_EQ(s.header.orientation, v.orientation);
  EXPECT_EQ(s.header.lengthMm, kLabelMm);
  EXPECT_EQ(s.header.paper, kTape18mm);
  EXPECT_EQ(s.header.mirror, v.mirror);
  EXPECT_EQ(s.header.autoCut, v.trim);
  EXPECT_TRUE(s.jobEnd);
  ASSERT_EQ(s.labels.size(), 2u);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(testing::Message() << "label " << page + 1);
    CheckLabel(s.labels[page], pages_[page], v);
  }
}

// Solid black and white PatBlts whose extent the clip or the page edge cuts: GDI hands the driver's
// DrvBitBlt a rectangle or region clip of the visible part and a solid brush index, so the fill goes
// through the driver's DrvPaint, with no engine call, onto exactly the visible dots.
class MODEL_SUITE(SolidPaintEndToEnd) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = testkit::install_graphics_printer(u"Orbell Label Printer", GDI_DRIVER_DLL);
    ASSERT_FALSE(printer_.empty());
  }
  std::u16string printer_;
};

TEST_F(MODEL_SUITE(SolidPaintEndToEnd), ClippedSolidPatBltsFillTheVisibleDotsThroughDrvPaint) {
  DEVMODE_BUFFER dm{};
  ASSERT_TRUE(BuildDefaultDevMode(&dm, nullptr, printer_.c_str()));
  dm.dm.dmPublic.dmFields |= DM_PAPERLENGTH;
  dm.dm.dmPublic.dmPaperLength = kLabelMm * 10;
  SetCustomLength(&dm.dm, FindTapeRow(kTape18mm), kLabelMm * 10);
  HDC dc = CreateDCW(u"WINSPOOL", printer_.c_str(), nullptr, &dm.dm.dmPublic);
  ASSERT_NE(dc, nullptr) << GetLastError();
  winplat::PrinterDC* pdc = winplat::PrinterDCFromHandle(dc);
  ASSERT_NE(pdc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Solid fills", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  ASSERT_EQ(w, kModelDpi == 300 ? 472 : 566);
  // A black block drawn whole (no clip: the driver's own grey fill), for the white fill to cut into.
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(PatBlt(dc, 200, 10, 60, 60, PATCOPY));

  struct Case {
    const char* what;
    int stock;                   // BLACK_BRUSH or WHITE_BRUSH
    std::vector<RECT> clip;      // empty: none
    RECT blt;                    // x, y, right, bottom
  };
  const Case cases[] = {
      {"black, cut by a clip rectangle", BLACK_BRUSH, {{30, 20, 60, 50}}, {10, 10, 50, 50}},
      {"black, over the page's corner", BLACK_BRUSH, {}, {w - 10, h - 10, w + 30, h + 30}},
      {"black, in a two-rectangle clip", BLACK_BRUSH, {{100, 10, 120, 30}, {130, 40, 150, 60}}, {95, 5, 155, 65}},
      {"white, cut by a clip rectangle", WHITE_BRUSH, {{210, 20, 230, 40}}, {190, 0, 270, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRGN region = nullptr;
    for (const RECT& r : c.clip) {
      HRGN part = CreateRectRgnIndirect(&r);
      if (!region) {
        region = part;
        continue;
      }
      CombineRgn(region, region, part, RGN_OR);
      DeleteObject(part);
    }
    SelectClipRgn(dc, region);
    SelectObject(dc, GetStockObject(c.stock));
    winplat::StartEngineRecording();
    EXPECT_TRUE(PatBlt(dc, c.blt.left, c.blt.top, c.blt.right - c.blt.left, c.blt.bottom - c.blt.top, PATCOPY));
    std::vector<winplat::EngineCall> calls = winplat::StopEngineRecording();
    for (const winplat::EngineCall& call : calls) ADD_FAILURE() << "the engine drew: " << call.name;
    SelectClipRgn(dc, nullptr);
    if (region) DeleteObject(region);
  }

  // Every dot black exactly where a black fill showed and no white one did.
  auto black = [&](int x, int y) {
    auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    if (in(210, 20, 230, 40)) return false;
    return in(200, 10, 260, 70) || in(30, 20, 50, 50) || in(w - 10, h - 10, w, h) || in(100, 10, 120, 30) ||
           in(130, 40, 150, 60);
  };
  const SURFOBJ* band = pdc->band_bitmap();
  ASSERT_NE(band, nullptr);
  Page pg{w, h, band->lDelta, {}};
  const auto* bits = static_cast<const BYTE*>(band->pvScan0);
  pg.bits.assign(bits, bits + size_t(band->lDelta) * size_t(band->sizlBitmap.cy));
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (pg.Black(x, y) != black(x, y) && wrong++ == 0) ADD_FAILURE() << "first wrong dot " << x << "," << y;
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

std::string VariantName(const testing::TestParamInfo<Variant>& info) { return info.param.name; }
// One more expansion step, so that the suite's model name is pasted rather than the macro call.
#define INSTANTIATE_VARIANTS(suite) \
  INSTANTIATE_TEST_SUITE_P(Variants, suite, testing::ValuesIn(kVariants), VariantName)
INSTANTIATE_VARIANTS(MODEL_SUITE(DrawingEndToEnd));

}  // namespace
