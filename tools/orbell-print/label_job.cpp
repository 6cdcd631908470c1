#include "label_job.h"

#include <windows.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <algorithm>
#include <cmath>

#include "job_devmode.h"
#include "label_layout.h"
#include "port_spooler.h"

namespace orbell_print {
namespace {

struct DeviceContext {
  HDC dc = nullptr;
  explicit DeviceContext(HDC h) : dc(h) {}
  ~DeviceContext() {
    if (dc) DeleteDC(dc);
  }
};

HDC OpenDC(const std::u16string& printer, const JobSettings& s) {
  return CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, s.get());
}

PageArea AreaOf(HDC dc, Orientation orientation) {
  PageArea a;
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  bool landscape = orientation == Orientation::kLandscape;
  a.across = landscape ? h : w;
  a.along = landscape ? w : h;
  a.dpi = GetDeviceCaps(dc, LOGPIXELSY);
  a.landscape = landscape;
  return a;
}

std::string Failed(const char* step) { return std::string(step) + " failed: " + std::to_string(GetLastError()); }

// The page itself: StartDoc to EndDoc. Returns the job id, 0 on failure.
DWORD PrintPage(HDC dc, const LabelLayout& layout, const PrintOptions& o, const SourcePicture* picture,
                std::string* error) {
  DOCINFOW doc{sizeof(DOCINFOW), u"orbell-print", nullptr, nullptr, 0};
  int job = StartDocW(dc, &doc);
  if (job <= 0) return *error = Failed("StartDoc"), 0;
  bool drawn = StartPage(dc) > 0 && DrawLabel(dc, layout, o, picture, error) && EndPage(dc) > 0;
  if (!drawn) {
    if (error->empty()) *error = Failed("printing the page");
    AbortDoc(dc);
    return 0;
  }
  if (EndDoc(dc) <= 0) return *error = Failed("EndDoc"), 0;
  return static_cast<DWORD>(job);
}

// The tape is out: the job leaves the queue as a printed job does, unless the printer keeps printed jobs.
// A job the spooler printed to a port was kept for its bytes: it is deleted.
void MarkPrinted(const std::u16string& printer, DWORD job, bool despooled) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr)) return;
  SetJobW(h, job, 0, nullptr, despooled ? JOB_CONTROL_DELETE : JOB_CONTROL_LAST_PAGE_EJECTED);
  ClosePrinter(h);
}

}  // namespace

std::optional<PrintedJob> PrintLabel(const std::u16string& printer, const PrintOptions& o,
                                     const SourcePicture* picture, std::string* error, const JobWait& wait) {
  std::optional<JobSettings> settings = BuildJobSettings(printer, o, error);
  if (!settings) return std::nullopt;
  // A first device context measures the tape; the label length follows the content unless given.
  DeviceContext probe(OpenDC(printer, *settings));
  if (!probe.dc) return *error = Failed("CreateDC"), std::nullopt;
  std::optional<LabelLayout> layout = LayOut(probe.dc, AreaOf(probe.dc, o.orientation), o, picture, error);
  if (!layout) return std::nullopt;
  PrintOptions fitted = o;
  if (!o.lengthMm) fitted.lengthMm = layout->lengthMm;
  settings = BuildJobSettings(printer, fitted, error);
  if (!settings) return std::nullopt;
  DeleteDC(probe.dc);
  probe.dc = nullptr;
  DeviceContext dc(OpenDC(printer, *settings));
  if (!dc.dc) return *error = Failed("CreateDC"), std::nullopt;
  PrintedJob job;
  job.lengthMm = *fitted.lengthMm;
  job.note = layout->note;
  job.jobId = PrintPage(dc.dc, *layout, fitted, picture, error);
  if (!job.jobId) return std::nullopt;
  bool despooled = !o.port.empty();
  if (despooled && !(wait ? wait(job.jobId, error) : WaitForDespooled(printer, job.jobId, error))) {
    MarkPrinted(printer, job.jobId, true);
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> bytes = winplat::SpoolJobData(job.jobId);
  if (!bytes) return *error = "the spooler has no data for job " + std::to_string(job.jobId), std::nullopt;
  job.bytes = std::move(*bytes);
  MarkPrinted(printer, job.jobId, despooled);
  return job;
}

}  // namespace orbell_print
