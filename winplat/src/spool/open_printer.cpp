// OpenPrinterW, OpenPrinter2W, ClosePrinter.
#include <windows.h>
#include <winspool.h>

#include <charconv>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/document_state.h"
#include "spool/job_store.h"
#include "spool/printer_handles.h"
#include "spool/printer_store.h"
#include "spool/service_calls.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

std::vector<uint8_t> copy_devmode(const DEVMODEW* dm) {
  if (!dm) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(dm);
  return std::vector<uint8_t>(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
}

// "Job n" after the comma opens the job n of the printer.
BOOL open_job_option(PrinterHandle& h, std::u16string_view option) {
  if (!option.starts_with(u"Job ")) return fail(ERROR_INVALID_PRINTER_NAME);
  std::string digits = to_utf8(option.substr(4));
  DWORD id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size()) return fail(ERROR_INVALID_PRINTER_NAME);
  auto job = jobs::load(id);
  if (!job || !equal_nocase(job->printer, h.printer)) return fail(ERROR_INVALID_PRINTER_NAME);
  h.kind = PrinterHandle::Kind::Job;
  h.open_job = id;
  return TRUE;
}

// ",XcvMonitor <monitor>" and ",XcvPort <port>": a handle on the monitor's Xcv interface, held by the
// spooler service that has the monitor loaded.
BOOL open_xcv(std::u16string_view option, LPHANDLE out, const PRINTER_DEFAULTSW* defaults) {
  constexpr std::u16string_view kMonitor = u"XcvMonitor ", kPort = u"XcvPort ";
  bool port = option.starts_with(kPort);
  std::u16string_view object = option.substr(port ? kPort.size() : kMonitor.size());
  if (object.empty()) return fail(ERROR_INVALID_PRINTER_NAME);
  service::XcvOpened opened;
  DWORD error = service::xcv_open(port, object, defaults ? defaults->DesiredAccess : 0, opened);
  if (error) return fail(error);
  auto h = std::make_shared<PrinterHandle>();
  h->kind = PrinterHandle::Kind::Xcv;
  h->xcv_id = opened.id;
  h->access = opened.granted;
  *out = insert_handle(std::move(h));
  return TRUE;
}

bool is_xcv_name(const PrinterName& parsed) {
  return parsed.printer.empty() &&
         (parsed.option.starts_with(u"XcvMonitor ") || parsed.option.starts_with(u"XcvPort "));
}

BOOL open_printer(std::u16string_view name, LPHANDLE out, const PRINTER_DEFAULTSW* defaults) {
  *out = nullptr;
  ensure_state();
  PrinterName parsed = parse_printer_name(name);
  if (!parsed.local) return fail(ERROR_INVALID_PRINTER_NAME);
  if (is_xcv_name(parsed)) return open_xcv(parsed.option, out, defaults);
  auto h = std::make_shared<PrinterHandle>();
  if (parsed.server_only) {
    h->kind = PrinterHandle::Kind::Server;
  } else {
    auto rec = load_printer(parsed.printer);
    if (!rec) return fail(ERROR_INVALID_PRINTER_NAME);
    h->printer = rec->name;
    h->with_server = name.starts_with(u"\\\\");
    if (!parsed.option.empty() && parsed.option != u"LocalOnly" && parsed.option != u"LocalsplOnly" &&
        !open_job_option(*h, parsed.option))
      return FALSE;
  }
  if (defaults && defaults->pDatatype) {
    if (!is_known_datatype(wview(defaults->pDatatype))) return fail(ERROR_INVALID_DATATYPE);
    h->datatype = wview(defaults->pDatatype);
  }
  auto granted = grant_access(defaults ? defaults->DesiredAccess : 0, h->kind == PrinterHandle::Kind::Server);
  if (!granted) return fail(ERROR_ACCESS_DENIED);
  h->access = *granted;
  if (defaults) h->devmode = copy_devmode(defaults->pDevMode);
  *out = insert_handle(std::move(h));
  return TRUE;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
  return winplat::edge::call("OpenPrinterW", FALSE, kInternalError, [&] {
    if (!phPrinter) return fail(ERROR_INVALID_PARAMETER);
    return open_printer(winplat::wview(pPrinterName), phPrinter, pDefault);
  });
}

BOOL WINAPI OpenPrinter2W(LPCWSTR pPrinterName, LPHANDLE phPrinter, PPRINTER_DEFAULTSW pDefault,
                          PPRINTER_OPTIONSW pOptions) {
  return winplat::edge::call("OpenPrinter2W", FALSE, kInternalError, [&] {
    if (!phPrinter) return fail(ERROR_INVALID_PARAMETER);
    if (pOptions && pOptions->cbSize < sizeof(PRINTER_OPTIONSW)) return fail(ERROR_INVALID_PARAMETER);
    return open_printer(winplat::wview(pPrinterName), phPrinter, pDefault);
  });
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  return winplat::edge::call("ClosePrinter", FALSE, kInternalError, [&] {
    auto h = take_handle(hPrinter);
    if (!h) return fail(ERROR_INVALID_HANDLE);
    if (h->kind == PrinterHandle::Kind::Xcv) {
      DWORD error = service::xcv_close(h->xcv_id);
      return error ? fail(error) : TRUE;
    }
    std::lock_guard guard(h->lock);
    // A document still open is ended as EndDocPrinter would, so what was written is not lost.
    if (h->doc_job) finish_document(*h);
    return TRUE;
  });
}
