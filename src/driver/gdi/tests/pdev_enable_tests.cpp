// DrvEnablePDEV and the record it makes: the function table, the capabilities GDI receives, where the
// DEVMODE comes from, the page geometry, and the failures.
#include <gtest/gtest.h>
#include <winplat/control.h>

#include <cstring>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "driver/gdi/page_geometry.h"
#include "pdev_entry_fixture.h"
#include "testkit/allocations.h"

namespace {

using gditest::DriverEntry;

class MODEL_SUITE(PdevEnable) : public gditest::PdevEntryTest {
 protected:
  DEVMODE_BUFFER Defaults() {
    DEVMODE_BUFFER dm{};
    EXPECT_TRUE(BuildDefaultDevMode(&dm, printer_, name_.c_str()));
    return dm;
  }
};

// Diagonal resolution: dpi x sqrt(2), rounded down.
constexpr int kModelDiagonal = kModelDpi == 300 ? 424 : 509;

TEST(MODEL_SUITE(DriverTable), HasTheThirtySixRowsInGdiOrder) {
  constexpr ULONG kIndices[] = {8,  0,  7,  1,  2,  3,  4,  18, 20, 19, 13, 71, 68, 70, 69, 74, 38, 88,
                                23, 37, 12, 17, 15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 24};
  DRVENABLEDATA data{};
  ASSERT_TRUE(DrvEnableDriver(0x30101, sizeof data, &data));
  ASSERT_EQ(data.c, std::size(kIndices));
  for (ULONG i = 0; i < data.c; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, kIndices[i]) << "row " << i + 1;
    EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << "row " << i + 1;
  }
}

TEST_F(MODEL_SUITE(PdevEnable), AnswersGdiWithTheDeviceCapabilities) {
  GDIINFO gi;
  DEVINFO di;
  std::memset(&gi, 0xCC, sizeof gi);
  std::memset(&di, 0xCC, sizeof di);
  HSURF patterns[HS_DDI_MAX];
  std::memset(patterns, 0x5A, sizeof patterns);
  PDEV* p = Enable(nullptr, &gi, sizeof gi, &di, sizeof di, patterns);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(IsValidPdev(p));

  EXPECT_EQ(gi.ulVersion, 0x400u);
  EXPECT_EQ(gi.ulTechnology, 2u);
  // The default page: the 18 mm tape (262) in landscape, 1060 mm long; across the tape 18 mm less
  // margins 13 and 14 (model B 14 and 14) tenths of a millimetre.
  struct Page {
    ULONG horzSize, vertSize, horzRes, vertRes;
    LONG physX, physY, offsetX, offsetY;
  };
  const Page want = kModelA ? Page{1060, 15, 12519, 180, 12519, 212, 0, 16} : Page{1060, 15, 15023, 215, 15023, 255, 0, 19};
  EXPECT_EQ(gi.ulHorzSize, want.horzSize);
  EXPECT_EQ(gi.ulVertSize, want.vertSize);
  EXPECT_EQ(gi.ulHorzRes, want.horzRes);
  EXPECT_EQ(gi.ulVertRes, want.vertRes);
  EXPECT_EQ(gi.cBitsPixel, 1u);
  EXPECT_EQ(gi.cPlanes, 1u);
  EXPECT_EQ(gi.ulNumColors, 2u);
  EXPECT_EQ(gi.ulNumPalReg, 2u);
  EXPECT_EQ(gi.flRaster, 0u);
  EXPECT_EQ(gi.ulLogPixelsX, ULONG(kModelDpi));
  EXPECT_EQ(gi.ulLogPixelsY, ULONG(kModelDpi));
  EXPECT_EQ(gi.ulAspectX, ULONG(kModelDpi));
  EXPECT_EQ(gi.ulAspectXY, ULONG(kModelDiagonal));
  EXPECT_EQ(gi.xStyleStep, 1);
  EXPECT_EQ(gi.denStyleStep, kModelDpi / 50);
  EXPECT_EQ(gi.ptlPhysOffset.x, want.offsetX);
  EXPECT_EQ(gi.ptlPhysOffset.y, want.offsetY);
  EXPECT_EQ(gi.szlPhysSize.cx, want.physX);
  EXPECT_EQ(gi.szlPhysSize.cy, want.physY);
  EXPECT_EQ(gi.ciDevice.Red.x, 6810);
  EXPECT_EQ(gi.ciDevice.Cyan.Y, 65534);
  EXPECT_EQ(gi.ciDevice.AlignmentWhite.Y, 10000);
  EXPECT_EQ(gi.ciDevice.BlueGamma, 10000);
  EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 248);
  EXPECT_EQ(gi.ulDevicePelsDPI, 0u);
  EXPECT_EQ(gi.ulHTPatternSize, 7u);
  EXPECT_EQ(gi.ulHTOutputFormat, 0u);
  EXPECT_EQ(gi.flHTFlags, 2u);
  EXPECT_EQ(gi.ulVRefresh, 0u);
  EXPECT_EQ(gi.pHTPatA, nullptr);
  EXPECT_EQ(gi.ulPhysicalPixelGamma, 0u);

  EXPECT_EQ(di.flGraphicsCaps, 0x10A0853Du);
  struct Font {
    const LOGFONTW& f;
    BYTE charSet, pitch;
    std::u16string face;
  };
  for (const Font& f : {Font{di.lfDefaultFont, 128, 0x11, u"ＭＳ 明朝"}, Font{di.lfAnsiVarFont, 0, 34, u"Helvetica"},
                        Font{di.lfAnsiFixFont, 0, 49, u"Courier"}}) {
    EXPECT_EQ(f.f.lfHeight, -((kModelDpi * 10 + 71) / 72));
    EXPECT_EQ(f.f.lfWidth, 0);
    EXPECT_EQ(f.f.lfWeight, 400);
    EXPECT_EQ(f.f.lfCharSet, f.charSet);
    EXPECT_EQ(f.f.lfOutPrecision, 2);
    EXPECT_EQ(f.f.lfClipPrecision, 1);
    EXPECT_EQ(f.f.lfPitchAndFamily, f.pitch);
    EXPECT_EQ(std::u16string(f.f.lfFaceName), f.face);
  }
  EXPECT_EQ(di.cFonts, 0u);
  EXPECT_EQ(di.iDitherFormat, ULONG(BMF_1BPP));
  EXPECT_EQ(di.cxDither, 32);
  EXPECT_EQ(di.cyDither, 16);
  EXPECT_EQ(di.hpalDefault, p->palette);
  EXPECT_NE(di.hpalDefault, nullptr);
  EXPECT_EQ(di.flGraphicsCaps2, 0u);
  for (HSURF h : patterns) EXPECT_EQ(h, nullptr);

  EXPECT_EQ(p->dm, &p->devmode.dm);
  EXPECT_EQ(static_cast<void*>(p->self), static_cast<void*>(p));
  EXPECT_EQ(p->printer, printer_);
  EXPECT_EQ(std::u16string(p->printerName), name_);
  EXPECT_EQ(std::u16string(p->logicalAddress), u"FILE:");
  EXPECT_EQ(p->outputCapacity, 63488u);
  EXPECT_EQ(p->surfaceKind, 1);
  EXPECT_EQ(p->featureFlags, 0x151u);
  EXPECT_EQ(p->workBufferPlan[0], 262144u);
  EXPECT_EQ(p->workBufferPlan[4], 0u);
  EXPECT_EQ(p->paletteCount, 2u);
  EXPECT_EQ(p->paletteEntries[0], 0x00000000u);
  EXPECT_EQ(p->paletteEntries[1], 0x00FFFFFFu);
  const BANDING_PROFILE profile{1, 1, 4, 8, p->orientation == DMORIENT_PORTRAIT ? 17 : 18, 0, 0, 2, 0, 0};
  EXPECT_EQ(std::memcmp(&p->profile, &profile, sizeof profile), 0);
  EXPECT_EQ(std::memcmp(&p->geometry[0], &p->geometry[2], sizeof(PAGE_GEOMETRY)), 0);
  EXPECT_EQ(p->copyCount, p->dm->dmPublic.dmCopies);
  EXPECT_EQ(p->orientationCopy, p->orientation);
  EXPECT_EQ(p->headerSent, 0);
  EXPECT_EQ(p->pagesOfJob, 0);
}

TEST_F(MODEL_SUITE(PdevEnable), CapsBlocksGetAtMostTheirRecordAndZeroBeyond) {
  GDIINFO gi{};
  DEVINFO di{};
  ASSERT_NE(Enable(nullptr, &gi, sizeof gi, &di, sizeof di), nullptr);
  struct Case {
    ULONG size;
    bool gdi;
  };
  for (Case c : {Case{100, true}, Case{319, true}, Case{320, true}, Case{400, true}, Case{100, false}, Case{312, false},
                 Case{400, false}}) {
    std::vector<BYTE> block(512, 0xCC);
    if (c.gdi) {
      ASSERT_NE(Enable(nullptr, block.data(), c.size), nullptr);
    } else {
      ASSERT_NE(Enable(nullptr, nullptr, sizeof(GDIINFO), block.data(), c.size), nullptr);
    }
    const BYTE* full = c.gdi ? reinterpret_cast<const BYTE*>(&gi) : reinterpret_cast<const BYTE*>(&di);
    ULONG limit = c.gdi ? 320 : 312;
    // The palette handle differs per record; compare DEVINFO without it.
    size_t skipFrom = c.gdi ? 512 : offsetof(DEVINFO, hpalDefault), skipTo = skipFrom + sizeof(HPALETTE);
    for (ULONG i = 0; i < 512; ++i) {
      BYTE want = i >= c.size ? 0xCC : i >= limit ? 0 : full[i];
      if (i >= skipFrom && i < skipTo && i < std::min(c.size, limit)) continue;
      ASSERT_EQ(block[i], want) << (c.gdi ? "GDIINFO " : "DEVINFO ") << c.size << " byte " << i;
    }
  }
}

TEST_F(MODEL_SUITE(PdevEnable), StoredDevModeCountsOnlyWithAFourBytePrivateValue) {
  struct Case {
    bool store;
    DWORD valueSize;
    bool stored;
  };
  for (Case c :
       {Case{false, 4, false}, Case{true, 4, true}, Case{true, 0, false}, Case{true, 3, false}, Case{true, 8, false}}) {
    SCOPED_TRACE(testing::Message() << c.store << " " << c.valueSize);
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"));
    if (c.valueSize) StorePrivateValue(c.valueSize);
    DEVMODE_BUFFER dm = Defaults();
    dm.dm.dmPublic.dmCopies = c.store ? 7 : 1;
    StoreDevMode(dm);
    PDEV* p = Enable();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->copyCount, c.stored ? 7 : 1);
    if (c.stored) {
      EXPECT_EQ(std::memcmp(p->devmode.privateValue, "\x01\x02\x03\x04", 4), 0);
    }
  }
}

TEST_F(MODEL_SUITE(PdevEnable), CallerDevModeIsMergedOnlyWhenItsHeaderPasses) {
  DEVMODE_BUFFER stored = Defaults();
  stored.dm.dmPublic.dmCopies = 7;
  StoreDevMode(stored);
  StorePrivateValue(4);
  struct Case {
    int extraDelta;
    INT32 copies;
  };
  // One byte short of the driver extra (2471 for model A) is another driver's DEVMODE.
  for (Case c : {Case{0, 5}, Case{-1, 7}, Case{+1, 7}}) {
    DEVMODE_BUFFER caller = Defaults();
    caller.dm.dmPublic.dmCopies = 5;
    caller.dm.dmPublic.dmFields |= DM_COPIES;
    caller.dm.dmPublic.dmDriverExtra = static_cast<WORD>(kRecordSizes.privateSize + c.extraDelta);
    std::vector<BYTE> bytes(sizeof(DEVMODE_BUFFER) + 8, 0);
    std::memcpy(bytes.data(), &caller, sizeof caller);
    PDEV* p = Enable(reinterpret_cast<DEVMODEW*>(bytes.data()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->copyCount, c.copies) << "driver extra " << caller.dm.dmPublic.dmDriverExtra;
  }
}

TEST_F(MODEL_SUITE(PdevEnable), ResolutionOutsideTheTableGivesMinusOne) {
  int rows = GetResolutionCount();
  ASSERT_GT(rows, 0);
  RESOLUTION_VALUES first = ResolutionValues(0);
  EXPECT_EQ(first.dpiX, kModelDpi);
  EXPECT_EQ(first.dpiY, kModelDpi);
  EXPECT_EQ(first.diagonal, kModelDiagonal);
  for (int index : {rows, rows + 7, -1}) {
    RESOLUTION_VALUES r = ResolutionValues(index);
    EXPECT_EQ(r.dpiX, -1) << index;
    EXPECT_EQ(r.dpiY, -1) << index;
    EXPECT_EQ(r.diagonal, -1) << index;
    DEVMODE_BUFFER dm = Defaults();
    dm.dm.resolutionIndex = index;
    PAGE_GEOMETRY g = ComputePageGeometry(&dm.dm, false);
    EXPECT_GT(g.paperWidth, 0);
    EXPECT_EQ(g.paperWidthDots, 0) << "no dots without a resolution";
    EXPECT_EQ(g.printableHeightDots, 0);
  }
}

int FirstRowWith(DWORD flag) {
  for (int i = 0; i < GetTapeRowCount(); ++i)
    if (kTapeTable[i].flags & flag) return i;
  return -1;
}

TEST_F(MODEL_SUITE(PdevEnable), PageGeometryFollowsTapeKindOrientationAndMarker) {
  int continuous = FirstRowWith(TAPE_FLAG_CONTINUOUS), dieCut = FirstRowWith(TAPE_FLAG_DIE_CUT);
  ASSERT_GE(continuous, 0);
  struct Case {
    int row;
    bool landscape, marked;
    INT32 custom;
  };
  std::vector<Case> cases = {{continuous, false, false, 0},
                             {continuous, false, false, 4321},
                             {continuous, true, false, 4321},
                             {continuous, false, true, 4321},
                             {continuous, true, true, 4321}};
  if (dieCut >= 0) cases.insert(cases.end(), {{dieCut, false, false, 4321}, {dieCut, true, true, 4321}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " landscape " << c.landscape << " marked " << c.marked);
    const TAPE_TABLE& t = kTapeTable[c.row];
    DEVMODE_BUFFER dm = Defaults();
    dm.dm.dmPublic.dmPaperSize = static_cast<SHORT>(t.paperCode);
    dm.dm.customLength[c.row] = c.custom;
    dm.dm.appLabelLength = 2345;
    if (c.marked) dm.dm.appMarker = 0x03030303;
    bool die = (t.flags & TAPE_FLAG_DIE_CUT) != 0;
    INT32 L = die ? t.length : c.marked ? 2345 : c.custom >= 1 ? c.custom : t.length;
    PAGE_GEOMETRY want =
        c.landscape
            ? PAGE_GEOMETRY{L,         t.width,  L - t.margin4 - t.margin2, t.width - t.margin1 - t.margin3, 0, 0, 0, 0,
                            t.margin2, t.margin3}
            : PAGE_GEOMETRY{t.width,   L,        t.width - t.margin1 - t.margin3, L - t.margin4 - t.margin2, 0, 0, 0, 0,
                            t.margin1, t.margin2};
    auto dots = [](INT32 v) { return static_cast<INT32>(static_cast<INT64>(v) * kModelDpi / 254); };
    want.paperWidthDots = dots(want.paperWidth);
    want.paperHeightDots = dots(want.paperHeight);
    want.printableWidthDots = dots(want.printableWidth);
    want.printableHeightDots = dots(want.printableHeight);
    want.leftMarginDots = dots(want.leftMarginDots);
    want.topMarginDots = dots(want.topMarginDots);
    PAGE_GEOMETRY g = ComputePageGeometry(&dm.dm, c.landscape);
    EXPECT_EQ(std::memcmp(&g, &want, sizeof g), 0)
        << g.paperWidth << "x" << g.paperHeight << " want " << want.paperWidth << "x" << want.paperHeight;
  }
}

TEST_F(MODEL_SUITE(PdevEnable), APlantedStoredDevModeGivesALabelInRange) {
  struct Case {
    INT32 planted;
    INT32 paperWidth, paperWidthDots;  // landscape: along the tape
  };
  // 3000 mm at most: 35433 lines at 300 dpi, 42519 at 360.
  for (Case c : {Case{2000000000, 30000, kModelDpi == 300 ? 35433 : 42519}, Case{-7, 100, kModelDpi == 300 ? 118 : 141}}) {
    SCOPED_TRACE(c.planted);
    DEVMODE_BUFFER dm = Defaults();
    dm.dm.appMarker = 0x03030303;
    dm.dm.appLabelLength = c.planted;
    dm.dm.customLength[4] = c.planted;
    StoreDevMode(dm);
    StorePrivateValue(4);
    PDEV* p = Enable();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dm->appLabelLength, c.paperWidth);
    EXPECT_EQ(p->dm->customLength[4], 10600);
    EXPECT_EQ(p->geometry[1].paperWidth, c.paperWidth);
    EXPECT_EQ(p->geometry[1].paperWidthDots, c.paperWidthDots);
  }
}

TEST_F(MODEL_SUITE(PdevEnable), ALabelIsAtMostTheLinesTheLeadPacketCounts) {
  // Past the merge's range, as no stored or caller copy can be: the label stops at 65535 lines or
  // just below (300 dpi: 55486 tenths of a millimetre, 360 dpi: 46238; 65534 lines either way).
  DEVMODE_BUFFER dm = Defaults();
  dm.dm.appMarker = 0x03030303;
  dm.dm.appLabelLength = 60000;
  PAGE_GEOMETRY g = ComputePageGeometry(&dm.dm, true);
  EXPECT_EQ(g.paperWidth, kModelDpi == 300 ? 55486 : 46238);
  EXPECT_EQ(g.paperWidthDots, 65534);
  dm.dm.appLabelLength = 30000;
  EXPECT_EQ(ComputePageGeometry(&dm.dm, true).paperWidth, 30000);
}

TEST_F(MODEL_SUITE(PdevEnable), LandscapeSwapsTheResolutionsAndBandsAcross) {
  DEVMODE_BUFFER caller = Defaults();
  caller.dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  caller.dm.dmPublic.dmFields |= DM_ORIENTATION;
  GDIINFO gi{};
  PDEV* p = Enable(&caller.dm.dmPublic, &gi);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->orientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(p->profile.orientationCode, 18);
  const PAGE_GEOMETRY& g = p->geometry[1];
  EXPECT_EQ(gi.szlPhysSize.cx, g.paperWidthDots);
  EXPECT_GT(g.paperWidth, g.paperHeight) << "a continuous default tape is longer than wide";
}

TEST_F(MODEL_SUITE(PdevEnable), FailuresReturnNullAndLeaveNothingAllocated) {
  // The fault's error is not the one the driver sets itself, so who set the last error shows.
  constexpr DWORD kInjected = ERROR_OUTOFMEMORY;
  struct Case {
    const char* function;
    unsigned after;
    DWORD error;
  };
  for (Case c : {Case{"GlobalAlloc", 0, kInjected}, Case{"GlobalAlloc", 1, ERROR_NOT_ENOUGH_MEMORY},
                 Case{"GlobalAlloc", 2, kInjected}, Case{"EngCreatePalette", 0, kInjected}}) {
    SCOPED_TRACE(testing::Message() << c.function << " after " << c.after);
    testkit::AllocationWatch watch;
    winplat::FailNext(c.function, kInjected, c.after);
    SetLastError(0);
    EXPECT_EQ(Enable(), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    winplat::ClearFaults();
    EXPECT_TRUE(watch.Unchanged());
  }
  // No printer information: the spooler's own error stays.
  testkit::AllocationWatch watch;
  HANDLE real = printer_;
  printer_ = reinterpret_cast<HANDLE>(0x7777);
  SetLastError(0);
  EXPECT_EQ(Enable(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  printer_ = real;
  EXPECT_TRUE(watch.Unchanged());
}

}  // namespace
