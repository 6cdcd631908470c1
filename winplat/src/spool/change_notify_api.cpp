// FindFirstPrinterChangeNotification, FindNextPrinterChangeNotification, FreePrinterNotifyInfo,
// FindClosePrinterChangeNotification.
#include <windows.h>
#include <winspool.h>

#include <algorithm>

#include "base/api_edge.h"
#include "base/handles.h"
#include "spool/change_log.h"
#include "spool/change_notify.h"
#include "spool/changed_fields.h"
#include "spool/notify_info.h"
#include "spool/printer_handles.h"
#include "spool/spool_call.h"

namespace winplat::spool {
namespace {

constexpr DWORD kOptionsVersion = 2;
constexpr DWORD kMaxFieldsPerType = 256;

bool add_fields(const PRINTER_NOTIFY_OPTIONS_TYPE& t, std::vector<WORD>& into, uint32_t& mask) {
  if (t.Count > kMaxFieldsPerType || (t.Count && !t.pFields)) return false;
  for (DWORD i = 0; i < t.Count; ++i) {
    if (std::find(into.begin(), into.end(), t.pFields[i]) == into.end()) into.push_back(t.pFields[i]);
    mask |= field_bit(t.pFields[i]);
  }
  return true;
}

// nullopt with ERROR_INVALID_PARAMETER set for options that are not version 2 or name another type.
std::optional<NotifyFields> parse_options(const PRINTER_NOTIFY_OPTIONS& o) {
  if (o.Version != kOptionsVersion || (o.Count && !o.pTypes) || o.Count > 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  NotifyFields f;
  for (DWORD i = 0; i < o.Count; ++i) {
    const PRINTER_NOTIFY_OPTIONS_TYPE& t = o.pTypes[i];
    bool ok = t.Type == PRINTER_NOTIFY_TYPE ? (f.printer_type = true, add_fields(t, f.printer_fields, f.printer_mask))
              : t.Type == JOB_NOTIFY_TYPE   ? (f.job_type = true, add_fields(t, f.job_fields, f.job_mask))
                                            : false;
    if (!ok) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
  }
  return f;
}

HANDLE find_first(HANDLE hPrinter, DWORD filter, DWORD options, const void* pOptions) {
  auto h = find_handle(hPrinter);
  if (!h || (h->kind != PrinterHandle::Kind::Server && h->kind != PrinterHandle::Kind::Printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  if (options != 0 || (filter & ~PRINTER_CHANGE_ALL) || (filter == 0 && !pOptions)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::optional<NotifyFields> fields;
  if (pOptions) {
    fields = parse_options(*static_cast<const PRINTER_NOTIFY_OPTIONS*>(pOptions));
    if (!fields) return INVALID_HANDLE_VALUE;
  }
  std::optional<uint64_t> head = changes::head();
  if (!head) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  auto n = std::make_shared<ChangeNotification>(h->kind == PrinterHandle::Kind::Server ? u"" : h->printer, filter,
                                                std::move(fields), *head);
  return handle_insert(std::move(n));
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD fdwOptions,
                                                 LPVOID pPrinterNotifyOptions) {
  return winplat::edge::call("FindFirstPrinterChangeNotification", INVALID_HANDLE_VALUE, kInternalError,
                             [&] { return find_first(hPrinter, fdwFilter, fdwOptions, pPrinterNotifyOptions); });
}

BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange, LPVOID pPrinterNotifyOptions,
                                              LPVOID* ppPrinterNotifyInfo) {
  return winplat::edge::call("FindNextPrinterChangeNotification", FALSE, kInternalError, [&]() -> BOOL {
    if (ppPrinterNotifyInfo) *ppPrinterNotifyInfo = nullptr;
    auto n = winplat::handle_as<ChangeNotification>(hChange);
    if (!n) return fail(ERROR_INVALID_HANDLE);
    const auto* options = static_cast<const PRINTER_NOTIFY_OPTIONS*>(pPrinterNotifyOptions);
    if (options && options->Version != 2) return fail(ERROR_INVALID_PARAMETER);
    bool refresh = options && (options->Flags & PRINTER_NOTIFY_OPTIONS_REFRESH);
    TakenChanges taken = n->take(refresh);
    if (pdwChange) *pdwChange = taken.flags;
    if (ppPrinterNotifyInfo && n->fields()) {
      PPRINTER_NOTIFY_INFO info = build_notify_info(*n, taken);
      if (!info) return fail(ERROR_NOT_ENOUGH_MEMORY);
      *ppPrinterNotifyInfo = info;
    }
    return TRUE;
  });
}

BOOL WINAPI FreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO pPrinterNotifyInfo) {
  return winplat::edge::call("FreePrinterNotifyInfo", FALSE, kInternalError, [&]() -> BOOL {
    if (!pPrinterNotifyInfo || !free_notify_info(pPrinterNotifyInfo)) return fail(ERROR_INVALID_PARAMETER);
    return TRUE;
  });
}

BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange) {
  return winplat::edge::call("FindClosePrinterChangeNotification", FALSE, kInternalError, [&]() -> BOOL {
    if (!winplat::handle_as<ChangeNotification>(hChange) || !winplat::handle_remove(hChange))
      return fail(ERROR_INVALID_HANDLE);
    return TRUE;
  });
}
