// Whole jobs through the GDI front: the model's driver installed on a fresh machine, two pages put
// straight into the band bitmap, and the spooled stream read back by the independent decoder.
#include <gtest/gtest.h>
#include <winplat/gdi_printer_dc.h>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "driver/gdi/pdev.h"
#include "gdi_test_support.h"
#include "testkit/printer_dc.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

// Every row and every column has ink, so no line of the page is trimmed or led away.
bool Ink(int x, int y, int page) { return x == 0 || y == 0 || (x * 7 + y * 3 + page * 5) % 11 == 0; }

// The dot a label carries at tape line i, dot k: a row of a portrait page; a column of a landscape page
// read from the bottom up, so the page's bottom edge is the tape's first dot.
bool LabelDot(bool portrait, int width, int height, int i, int k, int page) {
  if (portrait) return k < width && Ink(k, i, page);
  return k < height && Ink(i, height - 1 - k, page);
}

void Draw(SURFOBJ* band, int page, int width, int height) {
  ASSERT_NE(band, nullptr);
  ASSERT_GE(band->sizlBitmap.cx, width);
  ASSERT_GE(band->sizlBitmap.cy, height);
  auto* bits = static_cast<BYTE*>(band->pvScan0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (Ink(x, y, page)) bits[ptrdiff_t(y) * band->lDelta + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

class MODEL_SUITE(EndToEnd) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = testkit::install_graphics_printer(u"Orbell Label Printer", GDI_DRIVER_DLL);
    ASSERT_FALSE(printer_.empty());
  }
  // A two-page job; with `reset` the DC gets a new device between the pages.
  std::vector<uint8_t> Print(bool reset) {
    auto dc = winplat::PrinterDC::Create(printer_, nullptr);
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    portrait_ = reinterpret_cast<const PDEV*>(dc->dhpdev())->orientationCopy == DMORIENT_PORTRAIT;
    width_ = static_cast<int>(dc->gdi_info().ulHorzRes);
    height_ = static_cast<int>(dc->gdi_info().ulVertRes);
    DOCINFOW doc{sizeof(DOCINFOW), u"Two labels", nullptr, nullptr, 0};
    int job = dc->start_doc(&doc);
    EXPECT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
      if (page == 1 && reset) {
        EXPECT_TRUE(dc->reset(nullptr));
      }
      EXPECT_GT(dc->start_page(), 0);
      Draw(dc->band_bitmap(), page, width_, height_);
      EXPECT_GT(dc->end_page(), 0);
    }
    EXPECT_GT(dc->end_doc(), 0);
    dc.reset();
    return testkit::job_bytes(static_cast<DWORD>(job));
  }

  std::u16string printer_;
  bool portrait_ = true;
  int width_ = 0, height_ = 0;
};

TEST_F(MODEL_SUITE(EndToEnd), TwoPagesBecomeTwoLabelsAfterOneHeader) {
  testkit::DecodedStream s = testkit::DecodeStream(Print(false), kTestModel);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.header.checksumOk);
  EXPECT_EQ(s.header.dpi, kModelDpi);
  EXPECT_TRUE(s.jobEnd);
  ASSERT_EQ(s.labels.size(), 2u);
  ASSERT_GT(width_, 0);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(testing::Message() << "page " << page);
    const testkit::DecodedLabel& label = s.labels[page];
    EXPECT_TRUE(label.pageEnd);
    EXPECT_EQ(label.lead, 0u);
    EXPECT_EQ(label.length, label.lines.size()) << "the label length counts the lines that follow";
    int lines = portrait_ ? height_ : width_, across = portrait_ ? width_ : height_;
    ASSERT_GE(label.lines.size(), static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) {
      const testkit::RasterLine& line = label.lines[i];
      ASSERT_GE(line.dots, across);
      for (int k = 0; k < line.dots; ++k)
        ASSERT_EQ(line.Dot(k), LabelDot(portrait_, width_, height_, i, k, page)) << "line " << i << " dot " << k;
    }
  }
}

TEST_F(MODEL_SUITE(EndToEnd), ResetBetweenPagesContinuesTheJobWithoutASecondHeader) {
  std::vector<uint8_t> plain = Print(false), reset = Print(true);
  ASSERT_FALSE(plain.empty());
  DEVMODE_BUFFER dm{};
  ASSERT_TRUE(BuildDefaultDevMode(&dm, nullptr, printer_.c_str()));
  // The old settings' page ends with FF, and with VT first when the tape is cut.
  std::vector<uint8_t> inserted = {0x0C};
  if (GetOptionRowValue(kTapeCutTable, dm.dm.tapeCutIndex, 0) < 2) inserted.insert(inserted.begin(), 0x0B);
  size_t at = 0;
  while (at < plain.size() && at < reset.size() && plain[at] == reset[at]) ++at;
  ASSERT_GT(at, 0u);
  EXPECT_EQ(plain[at - 1], 0x0C) << "the first label's own page end comes before";
  std::vector<uint8_t> expected = plain;
  expected.insert(expected.begin() + static_cast<ptrdiff_t>(at), inserted.begin(), inserted.end());
  EXPECT_TRUE(testkit::BytesEqual(expected, reset));
}

}  // namespace
