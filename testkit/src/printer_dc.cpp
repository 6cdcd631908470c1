#include "testkit/printer_dc.h"

#include <gtest/gtest.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstring>
#include <memory>

#include "testkit/spool.h"
#include "testkit/strings.h"

namespace fs = std::filesystem;

namespace testkit {
namespace {

PrintResult failed(PrintResult r, std::string step) {
  r.ok = false;
  r.failed = std::move(step);
  r.error = GetLastError();
  return r;
}

}  // namespace

std::u16string install_graphics_printer(std::u16string_view printer, const fs::path& dll, std::u16string_view driver,
                                        std::u16string_view port) {
  if (!winplat::InstallPrinterDriver(dll, driver, u"TESTGDIUI.DLL", u"TESTGDI.GPD")) {
    ADD_FAILURE() << "installing driver " << u8(driver) << " from " << dll << " failed: " << GetLastError();
    return {};
  }
  return create_test_printer(printer, driver, port);
}

PrintResult print_job(std::u16string_view printer, const PrintJob& job) {
  PrintResult r;
  auto dc = winplat::PrinterDC::Create(printer, job.devmode);
  if (!dc) return failed(r, "CreateDC");
  DOCINFOW doc{sizeof(DOCINFOW), job.document.c_str(), nullptr, nullptr, 0};
  int id = dc->start_doc(&doc);
  if (id <= 0) return failed(r, "StartDoc");
  r.job = DWORD(id);
  for (int page = 0; page < job.pages; ++page) {
    if (dc->start_page() <= 0) return failed(r, "StartPage " + std::to_string(page));
    if (job.draw) job.draw(dc->band_bitmap(), page);
    if (dc->end_page() <= 0) return failed(r, "EndPage " + std::to_string(page));
  }
  if (dc->end_doc() <= 0) return failed(r, "EndDoc");
  dc.reset();
  r.ok = true;
  r.bytes = job_bytes(r.job);
  return r;
}

void fill_rows(SURFOBJ* band, const std::vector<uint8_t>& rows) {
  if (!band || rows.empty()) return;
  size_t row_bytes = size_t(band->lDelta < 0 ? -band->lDelta : band->lDelta);
  for (LONG y = 0; y < band->sizlBitmap.cy; ++y)
    std::memset(static_cast<uint8_t*>(band->pvScan0) + ptrdiff_t(y) * band->lDelta, rows[size_t(y) % rows.size()],
                row_bytes);
}

}  // namespace testkit
