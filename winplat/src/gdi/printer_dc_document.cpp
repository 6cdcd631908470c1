// PrinterDC documents and pages: the spooler's job around the driver's DrvStartDoc ... DrvEndDoc.
#include <winplat/gdi_control.h>
#include <winplat/gdi_printer_dc.h>
#include <winspool.h>

#include <string>

#include "gdi/call_log.h"
#include "gdi/printer_dc_impl.h"

namespace winplat {

using gdi::log_call;

namespace {

// A driver that never reports the last band would hold the page forever.
constexpr int kMaxBandsPerPage = 4096;

std::u16string text_or_empty(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

int fail_call(DWORD error) {
  SetLastError(error);
  return SP_ERROR;
}

}  // namespace

int PrinterDC::start_doc(const DOCINFOW* info) {
  if (!surface()) return fail_call(ERROR_INVALID_HANDLE);  // a reset that lost its surface
  if (impl_->job) return fail_call(ERROR_INVALID_PARAMETER);
  std::u16string name = info ? text_or_empty(info->lpszDocName) : u"";
  std::u16string output = info ? text_or_empty(info->lpszOutput) : u"";
  std::u16string datatype = u"RAW";  // the driver renders the job itself
  DOC_INFO_1W doc{name.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  log_call("StartDocPrinterW");
  DWORD job = StartDocPrinterW(printer(), 1, reinterpret_cast<BYTE*>(&doc));
  if (!job) return SP_ERROR;
  if (auto start = impl_->driver->entry<PFN_DrvStartDoc>(INDEX_DrvStartDoc)) {
    log_call("DrvStartDoc");
    if (!start(surface(), name.data(), job)) {
      DWORD e = GetLastError();
      log_call("AbortPrinter");
      AbortPrinter(printer());
      return fail_call(e);
    }
  }
  impl_->job = job;
  return int(job);
}

int PrinterDC::start_page() {
  if (!impl_->job || impl_->page) return fail_call(ERROR_INVALID_PARAMETER);
  log_call("StartPagePrinter");
  if (!StartPagePrinter(printer())) return SP_ERROR;
  if (auto start = impl_->driver->entry<PFN_DrvStartPage>(INDEX_DrvStartPage)) {
    log_call("DrvStartPage");
    if (!start(surface())) return SP_ERROR;
  }
  impl_->page = true;
  return 1;
}

// On a banding surface GDI plays the page band by band: DrvStartBanding, then DrvNextBand until the
// driver answers the point (-1, -1).
static bool send_bands(const gdi::DriverModule& driver, SURFOBJ* so) {
  auto start = driver.entry<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
  auto next = driver.entry<PFN_DrvNextBand>(INDEX_DrvNextBand);
  if (!start || !next) return false;
  POINTL origin{0, 0};
  log_call("DrvStartBanding");
  if (!start(so, &origin)) return false;
  for (int band = 0; band < kMaxBandsPerPage; ++band) {
    log_call("DrvNextBand");
    if (!next(so, &origin)) return false;
    if (origin.x == -1) return true;
  }
  return false;
}

int PrinterDC::end_page() {
  if (!impl_->page) return fail_call(ERROR_INVALID_PARAMETER);
  impl_->page = false;
  auto state = QuerySurface(impl_->pdev->hsurf());
  bool ok;
  if (state && state->banding) {
    ok = send_bands(*impl_->driver, surface());
  } else {
    auto send = impl_->driver->entry<PFN_DrvSendPage>(INDEX_DrvSendPage);
    log_call("DrvSendPage");
    ok = send && send(surface());
  }
  DWORD e = GetLastError();
  log_call("EndPagePrinter");
  BOOL spooled = EndPagePrinter(printer());
  if (!ok) return fail_call(e);
  return spooled ? 1 : SP_ERROR;
}

int PrinterDC::end_doc() {
  if (!impl_->job) return fail_call(ERROR_INVALID_PARAMETER);
  if (impl_->page) end_page();
  BOOL ok = TRUE;
  if (auto end = impl_->driver->entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) {
    log_call("DrvEndDoc");
    ok = end(surface(), 0);
  }
  DWORD e = GetLastError();
  impl_->job = 0;
  log_call("EndDocPrinter");
  BOOL spooled = EndDocPrinter(printer());
  if (!ok) return fail_call(e);
  return spooled ? 1 : SP_ERROR;
}

int PrinterDC::abort_doc() {
  if (!impl_->job) return fail_call(ERROR_INVALID_PARAMETER);
  impl_->page = false;
  if (auto end = impl_->driver->entry<PFN_DrvEndDoc>(INDEX_DrvEndDoc)) {
    log_call("DrvEndDoc");
    end(surface(), ED_ABORTDOC);
  }
  impl_->job = 0;
  log_call("AbortPrinter");
  return AbortPrinter(printer()) ? 1 : SP_ERROR;
}

int PrinterDC::escape(ULONG code, ULONG cj_in, const void* in, ULONG cj_out, void* out) {
  auto esc = impl_->driver->entry<PFN_DrvEscape>(INDEX_DrvEscape);
  if (!esc || !surface()) return 0;
  log_call("DrvEscape");
  return int(esc(surface(), code, cj_in, const_cast<void*>(in), cj_out, out));
}

}  // namespace winplat
