// The GDI front on a printer: the test graphics driver loaded from the printer's driver path and called
// in GDI's order through a whole job, and refused when it will not run with this engine.
#include <winddi.h>
#include <winplat/control.h>
#include <winplat/gdi_control.h>
#include <winplat/gdi_printer_dc.h>
#include <winspool.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/printer_dc.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

constexpr char16_t kPrinter[] = u"Label Printer";
constexpr int kPrivateEscape = 0x7777;  // the test driver's escape: its input goes into the job
constexpr int kRowBytes = 8, kRows = 16;

class PrinterDcTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(testkit::install_graphics_printer(kPrinter, TESTGDI_PATH), kPrinter);
    winplat::ClearGdiCallLog();
  }

  std::vector<std::string> driver_log() const {
    std::vector<std::string> lines;
    std::ifstream in(root() / "log" / "testgdi.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// What the test driver spools for a page: its 16 rows of 8 bytes, then a form feed.
std::vector<uint8_t> page_bytes(const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out;
  for (int y = 0; y < kRows; ++y) out.insert(out.end(), kRowBytes, rows[size_t(y) % rows.size()]);
  out.push_back(0x0C);
  return out;
}

void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

TEST_F(PrinterDcTest, TwoPageJobWithEscapeAndResetRunsTheDriverInGdiOrder) {
  HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  winplat::PrinterDC* pdc = winplat::PrinterDCFromHandle(dc);
  ASSERT_NE(pdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);

  DOCINFOW doc{sizeof(DOCINFOW), u"Label 1", nullptr, nullptr, 0};
  int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0) << GetLastError();
  ASSERT_GT(StartPage(dc), 0);
  testkit::fill_rows(pdc->band_bitmap(), {0xA5, 0x5A});
  ASSERT_GT(EndPage(dc), 0);

  char esc[] = "ESC";
  EXPECT_EQ(ExtEscape(dc, kPrivateEscape, 3, esc, 0, nullptr), 3);
  DWORD asked = kPrivateEscape;
  EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), 0, nullptr), 1);

  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = DMORIENT_LANDSCAPE;
  ASSERT_EQ(ResetDCW(dc, &dm), dc);
  ASSERT_GT(StartPage(dc), 0);
  testkit::fill_rows(pdc->band_bitmap(), {0xFF, 0x00, 0x81});
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));

  std::string id = std::to_string(job);
  const std::string pdev = "DrvEnablePDEV device=Label Printer port=FILE: caps=320 devinfo=312 patterns=6 printer=ok";
  std::vector<std::string> expected = {
      "DrvEnableDriver engine=30101 cj=16",
      pdev + " orientation=none",
      "DrvCompletePDEV hdev=ok",
      "DrvEnableSurface",
      "DrvStartDoc doc=Label 1 job=" + id + " surface=ok",
      "DrvStartPage",
      "DrvSendPage",
      "DrvEscape code=" + std::to_string(kPrivateEscape) + " in=3 out=0",
      "DrvEscape code=8 in=4 out=0",
      pdev + " orientation=2",
      "DrvCompletePDEV hdev=ok",
      "DrvResetPDEV job=" + id,
      "DrvDisableSurface",
      "DrvDisablePDEV",
      "DrvEnableSurface",
      "DrvStartPage",
      "DrvSendPage",
      "DrvEndDoc flags=0",
      "DrvDisableSurface",
      "DrvDisablePDEV",
      "DrvDisableDriver",
  };
  EXPECT_EQ(driver_log(), expected);

  std::vector<std::string> front = {
      "OpenPrinterW",     "LoadLibraryW",      "DrvEnableDriver",   "DrvEnablePDEV",    "DrvCompletePDEV",
      "DrvEnableSurface", "StartDocPrinterW",  "DrvStartDoc",       "StartPagePrinter", "DrvStartPage",
      "DrvSendPage",      "EndPagePrinter",    "DrvEscape",         "DrvEscape",        "DrvEnablePDEV",
      "DrvCompletePDEV",  "DrvResetPDEV",      "DrvDisableSurface", "DrvDisablePDEV",   "DrvEnableSurface",
      "StartPagePrinter", "DrvStartPage",      "DrvSendPage",       "EndPagePrinter",   "DrvEndDoc",
      "EndDocPrinter",    "DrvDisableSurface", "DrvDisablePDEV",    "DrvDisableDriver", "FreeLibrary",
      "ClosePrinter",
  };
  EXPECT_EQ(winplat::GdiCallLog(), front);

  std::vector<uint8_t> bytes = page_bytes({0xA5, 0x5A});
  append(bytes, {'E', 'S', 'C'});
  append(bytes, page_bytes({0xFF, 0x00, 0x81}));
  append(bytes, {'E', 'N', 'D'});
  EXPECT_TRUE(testkit::BytesEqual(bytes, testkit::job_bytes(DWORD(job))));
  auto jobs = testkit::list_jobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, u"Label 1");
  EXPECT_EQ(jobs[0].pages, 2u);
}

TEST_F(PrinterDcTest, DriverThatRefusesTheEngineOrIsTooOldFailsCreateDC) {
  for (const char* mode : {"refuse", "old"}) {
    SCOPED_TRACE(mode);
    winplat::SetMachineSetting("testgdi", "Mode", mode);
    std::error_code ec;
    std::filesystem::remove(root() / "log" / "testgdi.log", ec);
    winplat::ClearGdiCallLog();
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
    auto log = driver_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "DrvEnableDriver engine=30101 cj=16");
    for (const auto& line : log) EXPECT_EQ(line.find("DrvEnablePDEV"), std::string::npos);
    auto front = winplat::GdiCallLog();
    ASSERT_GE(front.size(), 2u);
    EXPECT_EQ(front[front.size() - 2], "FreeLibrary");
    EXPECT_EQ(front.back(), "ClosePrinter");
  }
}

TEST_F(PrinterDcTest, BandingSurfaceEndsThePageBandByBand) {
  winplat::SetMachineSetting("testgdi", "Mode", "banding");
  testkit::PrintJob job;
  job.draw = [](SURFOBJ* band, int) { testkit::fill_rows(band, {0x11, 0x22, 0x33, 0x44}); };
  auto result = testkit::print_job(kPrinter, job);
  ASSERT_TRUE(result.ok) << result.failed << " " << result.error;
  std::vector<uint8_t> bytes = page_bytes({0x11, 0x22, 0x33, 0x44});
  append(bytes, {'E', 'N', 'D'});
  EXPECT_TRUE(testkit::BytesEqual(bytes, result.bytes));
  auto log = driver_log();
  std::vector<std::string> page(log.begin() + 5, log.begin() + 9);
  EXPECT_EQ(page, (std::vector<std::string>{"DrvStartPage", "DrvStartBanding", "DrvNextBand 0", "DrvNextBand 1"}));
  for (const auto& line : log) EXPECT_NE(line, "DrvSendPage");
}

TEST_F(PrinterDcTest, SurfacesBelongToTheDeviceAndAreGoneAfterDeleteDC) {
  size_t surfaces = winplat::LiveSurfaceCount(), palettes = winplat::LivePaletteCount();
  auto dc = winplat::PrinterDC::Create(kPrinter, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  SURFOBJ* so = dc->surface();
  ASSERT_NE(so, nullptr);
  EXPECT_EQ(so->dhpdev, dc->dhpdev());
  EXPECT_EQ(so->hdev, dc->hdev());
  auto state = winplat::QuerySurface(so->hsurf);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->type, ULONG(STYPE_DEVICE));
  EXPECT_EQ(state->hooks, FLONG(HOOK_BITBLT | HOOK_TEXTOUT));
  EXPECT_FALSE(state->banding);
  EXPECT_EQ(state->locks, 1);
  SURFOBJ* band = dc->band_bitmap();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->iType, STYPE_BITMAP);
  EXPECT_EQ(band->lDelta, kRowBytes);
  EXPECT_EQ(winplat::SurfacesOfDevice(dc->hdev()), (std::vector<HSURF>{band->hsurf, so->hsurf}));
  EXPECT_EQ(winplat::LivePaletteCount(), palettes + 1);
  dc.reset();
  EXPECT_EQ(winplat::LiveSurfaceCount(), surfaces);
  EXPECT_EQ(winplat::LivePaletteCount(), palettes);
}

TEST_F(PrinterDcTest, DevicesOfOneDriverShareItsEnabledInstance) {
  HDC first = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  HDC second = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_NE(winplat::PrinterDCFromHandle(first)->dhpdev(), winplat::PrinterDCFromHandle(second)->dhpdev());
  ASSERT_TRUE(DeleteDC(first));
  auto count = [&](const std::string& line) {
    auto log = driver_log();
    return std::count(log.begin(), log.end(), line);
  };
  EXPECT_EQ(count("DrvEnableDriver engine=30101 cj=16"), 1);
  EXPECT_EQ(count("DrvDisablePDEV"), 1);
  EXPECT_EQ(count("DrvDisableDriver"), 0);
  ASSERT_TRUE(DeleteDC(second));
  EXPECT_EQ(count("DrvDisablePDEV"), 2);
  EXPECT_EQ(count("DrvDisableDriver"), 1);
  EXPECT_EQ(driver_log().back(), "DrvDisableDriver");
}

TEST_F(PrinterDcTest, DeleteDCInsideADocumentAbortsTheJob) {
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof(DOCINFOW), u"Dropped", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_TRUE(DeleteDC(dc));
  auto log = driver_log();
  EXPECT_NE(std::find(log.begin(), log.end(), "DrvEndDoc flags=1"), log.end());
  auto front = winplat::GdiCallLog();
  EXPECT_NE(std::find(front.begin(), front.end(), "AbortPrinter"), front.end());
  EXPECT_TRUE(testkit::list_jobs(kPrinter).empty());
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, CreateDCRefusesOtherDevicesAndUnknownPrinters) {
  struct {
    const char16_t* driver;
    const char16_t* device;
    DWORD error;
  } const cases[] = {{u"DISPLAY", kPrinter, ERROR_INVALID_PARAMETER},
                     {u"WINSPOOL", nullptr, ERROR_INVALID_PARAMETER},
                     {u"winspool", u"No Such Printer", ERROR_INVALID_PRINTER_NAME}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateDCW(c.driver, c.device, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
