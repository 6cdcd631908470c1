// Two labels an application draws straight into the band bitmap of a PrinterDC, for tests of whole
// jobs: the picture, the dots it gives on the tape, and the job that draws it.
#pragma once
#include <winddi.h>
#include <winplat/gdi_printer_dc.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace testkit {

// The ink of page `page` at (x, y). Every row and every column has ink, so no line of the page is
// trimmed or led away.
bool drawn_ink(int x, int y, int page);

// The dot a label carries at tape line i, dot k: a row of a portrait page; a column of a landscape page
// read from the bottom up, so the page's bottom edge is the tape's first dot.
bool drawn_label_dot(bool portrait, int width, int height, int i, int k, int page);

// Puts page `page` of width x height pixels into a 1-bit band bitmap (white where there is no ink).
void draw_label_page(SURFOBJ* band, int page, int width, int height);

struct DrawnJob {
  std::vector<uint8_t> bytes;  // the job's spooled bytes
  int width = 0, height = 0;   // the page the DC reported
};

struct DrawnJobSteps {
  std::function<void(winplat::PrinterDC&)> created;                // once the DC is made
  std::function<void(winplat::PrinterDC&, int page)> before_page;  // before each StartPage
};

// The two-page job "Two labels" through a PrinterDC on `printer`; each step's failure fails the test.
DrawnJob print_drawn_labels(std::u16string_view printer, const DrawnJobSteps& steps = {});

}  // namespace testkit
