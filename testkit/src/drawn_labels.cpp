#include "testkit/drawn_labels.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "testkit/spool.h"

namespace testkit {

bool drawn_ink(int x, int y, int page) { return x == 0 || y == 0 || (x * 7 + y * 3 + page * 5) % 11 == 0; }

bool drawn_label_dot(bool portrait, int width, int height, int i, int k, int page) {
  if (portrait) return k < width && drawn_ink(k, i, page);
  return k < height && drawn_ink(i, height - 1 - k, page);
}

void draw_label_page(SURFOBJ* band, int page, int width, int height) {
  ASSERT_NE(band, nullptr);
  ASSERT_GE(band->sizlBitmap.cx, width);
  ASSERT_GE(band->sizlBitmap.cy, height);
  auto* bits = static_cast<BYTE*>(band->pvScan0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (drawn_ink(x, y, page))
        bits[ptrdiff_t(y) * band->lDelta + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

DrawnJob print_drawn_labels(std::u16string_view printer, const DrawnJobSteps& steps) {
  DrawnJob out;
  auto dc = winplat::PrinterDC::Create(printer, nullptr);
  EXPECT_NE(dc, nullptr);
  if (!dc) return out;
  if (steps.created) steps.created(*dc);
  out.width = static_cast<int>(dc->gdi_info().ulHorzRes);
  out.height = static_cast<int>(dc->gdi_info().ulVertRes);
  DOCINFOW doc{sizeof(DOCINFOW), u"Two labels", nullptr, nullptr, 0};
  int job = dc->start_doc(&doc);
  EXPECT_GT(job, 0);
  for (int page = 0; page < 2; ++page) {
    if (steps.before_page) steps.before_page(*dc, page);
    EXPECT_GT(dc->start_page(), 0);
    draw_label_page(dc->band_bitmap(), page, out.width, out.height);
    EXPECT_GT(dc->end_page(), 0);
  }
  EXPECT_GT(dc->end_doc(), 0);
  dc.reset();
  out.bytes = job_bytes(static_cast<DWORD>(job));
  return out;
}

}  // namespace testkit
