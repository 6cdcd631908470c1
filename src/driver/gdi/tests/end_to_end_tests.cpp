// Whole jobs through the GDI front: the model's driver installed on a fresh machine, two pages put
// straight into the band bitmap, and the spooled stream read back by the independent decoder.
#include <gtest/gtest.h>
#include <winplat/gdi_printer_dc.h>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "driver/gdi/pdev.h"
#include "gdi_test_support.h"
#include "testkit/drawn_labels.h"
#include "testkit/printer_dc.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

class MODEL_SUITE(EndToEnd) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    printer_ = testkit::install_graphics_printer(u"Orbell Label Printer", GDI_DRIVER_DLL);
    ASSERT_FALSE(printer_.empty());
  }
  // A two-page job; with `reset` the DC gets a new device between the pages.
  std::vector<uint8_t> Print(bool reset) {
    testkit::DrawnJobSteps steps;
    steps.created = [&](winplat::PrinterDC& dc) {
      portrait_ = reinterpret_cast<const PDEV*>(dc.dhpdev())->orientationCopy == DMORIENT_PORTRAIT;
    };
    steps.before_page = [&](winplat::PrinterDC& dc, int page) {
      if (page == 1 && reset) {
        EXPECT_TRUE(dc.reset(nullptr));
      }
    };
    testkit::DrawnJob job = testkit::print_drawn_labels(printer_, steps);
    width_ = job.width;
    height_ = job.height;
    return job.bytes;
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
        ASSERT_EQ(line.Dot(k), testkit::drawn_label_dot(portrait_, width_, height_, i, k, page)) << "line " << i << " dot " << k;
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
