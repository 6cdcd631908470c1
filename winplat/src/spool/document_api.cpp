// StartDocPrinterW, StartPagePrinter, WritePrinter, EndPagePrinter, EndDocPrinter, AbortPrinter: a RAW
// document spooled into its job's spool file.
#include <windows.h>
#include <winspool.h>

#include <unistd.h>

#include <fcntl.h>

#include <winplat/control.h>

#include "base/api_edge.h"
#include "base/clock.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/document_state.h"
#include "spool/job_store.h"
#include "spool/printer_handles.h"
#include "spool/printer_store.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

JobRecord new_job(const PrinterHandle& h, const PrinterRecord& printer, const DOC_INFO_1W& doc,
                  std::u16string datatype) {
  JobRecord job;
  job.printer = printer.name;
  job.document = wview(doc.pDocName);
  job.output_file = wview(doc.pOutputFile);
  job.datatype = std::move(datatype);
  auto identity = machine::effective_identity();
  job.user = from_utf8(identity.user);
  job.session = identity.session;
  job.machine = server_unc();
  job.driver = printer.driver;
  job.print_processor = printer.print_processor;
  job.parameters = printer.parameters;
  job.devmode = h.devmode.empty() ? printer.devmode : h.devmode;
  job.status = JOB_STATUS_SPOOLING;
  job.priority = printer.default_priority ? printer.default_priority : DEF_PRIORITY;
  job.submitted = clock::system_time_100ns();
  return job;
}

DWORD start_document(PrinterHandle& h, const DOC_INFO_1W& doc) {
  if (h.kind != PrinterHandle::Kind::Printer) return fail(ERROR_INVALID_HANDLE);
  if (!(h.access & PRINTER_ACCESS_USE)) return fail(ERROR_ACCESS_DENIED);
  if (h.doc_job) return fail(ERROR_INVALID_PRINTER_STATE);
  auto printer = handle_printer(h);
  if (!printer) return 0;
  if (printer->status & PRINTER_STATUS_PENDING_DELETION) return fail(ERROR_PRINTER_DELETED);
  std::u16string datatype = doc.pDatatype ? std::u16string(wview(doc.pDatatype))
                            : !h.datatype.empty() ? h.datatype
                                                  : printer->datatype;
  if (!is_known_datatype(datatype)) return fail(ERROR_INVALID_DATATYPE);
  JobRecord job = new_job(h, *printer, doc, std::move(datatype));
  if (!jobs::create(job)) return fail(ERROR_NOT_ENOUGH_MEMORY);
  h.spool_fd = ::open(jobs::data_file(job.id).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (h.spool_fd < 0) {
    jobs::remove(job.id);
    return fail(ERROR_SPOOL_FILE_NOT_FOUND);
  }
  h.doc_job = job.id;
  h.in_page = false;
  h.doc_changes = jobs::ChangeWatch::open();
  h.doc_live_at.reset();
  return job.id;
}

void close_spool_file(PrinterHandle& h) {
  if (h.spool_fd >= 0) ::close(h.spool_fd);
  h.spool_fd = -1;
  h.doc_changes = {};
  h.doc_live_at.reset();
}

// Another process cancels or deletes the job through the store, which bumps the change count after the
// record is replaced or removed; the count is read before the record, so a change that lands after the
// read leaves the count moved and the next write reads the record again.
bool job_still_live(PrinterHandle& h) {
  std::optional<uint64_t> now;
  if (h.doc_changes.watching()) now = h.doc_changes.count();
  if (now && now == h.doc_live_at) return true;
  auto job = jobs::load(h.doc_job);
  bool live = job && !(job->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED));
  h.doc_live_at = live ? now : std::nullopt;
  return live;
}

bool write_all(int fd, const BYTE* data, size_t size) {
  while (size) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

BOOL write_document(PrinterHandle& h, const void* buf, DWORD cb, LPDWORD written) {
  if (!h.doc_job) return fail(ERROR_SPL_NO_STARTDOC);
  if (!job_still_live(h)) return fail(ERROR_PRINT_CANCELLED);
  if (cb && !buf) return fail(ERROR_INVALID_PARAMETER);
  DWORD n = cb;
  if (auto cap = TakeShortWrite("WritePrinter"); cap && *cap < n) n = *cap;
  if (!write_all(h.spool_fd, static_cast<const BYTE*>(buf), n)) return fail(ERROR_DISK_FULL);
  *written = n;
  return TRUE;
}

template <class F>
BOOL with_document_handle(HANDLE hPrinter, F&& body) {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    std::lock_guard guard(h->lock);
    return body(*h);
}

}  // namespace

void finish_document(PrinterHandle& h) {
  close_spool_file(h);
  DWORD id = h.doc_job;
  h.doc_job = 0;
  h.in_page = false;
  bool cancelled = false;
  jobs::update(id, [&](JobRecord& job) {
    job.status &= ~JOB_STATUS_SPOOLING;
    cancelled = job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED);
  });
  if (cancelled) {
    auto job = jobs::load(id);
    jobs::remove(id);
    if (job) reap_printer_if_done(job->printer);
  }
}

void abort_document(PrinterHandle& h) {
  close_spool_file(h);
  DWORD id = h.doc_job;
  h.doc_job = 0;
  h.in_page = false;
  jobs::remove(id);
  reap_printer_if_done(h.printer);
}

}  // namespace winplat::spool

using namespace winplat::spool;

DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
  return winplat::edge::call("StartDocPrinterW", 0, kInternalError, [&]() -> DWORD {
    auto h = printer_handle(hPrinter);
    if (!h) return 0;
    if (Level != 1) return fail(ERROR_INVALID_LEVEL);
    if (!pDocInfo) return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(h->lock);
    return start_document(*h, *reinterpret_cast<const DOC_INFO_1W*>(pDocInfo));
  });
}

BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
  return winplat::edge::call("StartPagePrinter", FALSE, kInternalError, [&]() -> BOOL {
  return with_document_handle(hPrinter, [](PrinterHandle& h) -> BOOL {
    if (!h.doc_job) return fail(ERROR_SPL_NO_STARTDOC);
    h.in_page = true;
    return TRUE;
  });
  });
}

BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  if (pcWritten) *pcWritten = 0;
  return winplat::edge::call("WritePrinter", FALSE, kInternalError, [&]() -> BOOL {
  return with_document_handle(hPrinter, [&](PrinterHandle& h) -> BOOL {
    if (!pcWritten) return fail(RPC_X_NULL_REF_POINTER);
    return write_document(h, pBuf, cbBuf, pcWritten);
  });
  });
}

BOOL WINAPI EndPagePrinter(HANDLE hPrinter) {
  return winplat::edge::call("EndPagePrinter", FALSE, kInternalError, [&]() -> BOOL {
  return with_document_handle(hPrinter, [](PrinterHandle& h) -> BOOL {
    if (!h.doc_job) return fail(ERROR_SPL_NO_STARTDOC);
    h.in_page = false;
    jobs::update(h.doc_job, [](JobRecord& job) { ++job.pages; });
    return TRUE;
  });
  });
}

BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
  return winplat::edge::call("EndDocPrinter", FALSE, kInternalError, [&]() -> BOOL {
  return with_document_handle(hPrinter, [](PrinterHandle& h) -> BOOL {
    if (!h.doc_job) return fail(ERROR_SPL_NO_STARTDOC);
    finish_document(h);
    return TRUE;
  });
  });
}

BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
  return winplat::edge::call("AbortPrinter", FALSE, kInternalError, [&]() -> BOOL {
  return with_document_handle(hPrinter, [](PrinterHandle& h) -> BOOL {
    if (!h.doc_job) return fail(ERROR_SPL_NO_STARTDOC);
    abort_document(h);
    return TRUE;
  });
  });
}
