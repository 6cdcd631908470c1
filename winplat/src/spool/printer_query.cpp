// GetPrinterW and EnumPrintersW.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "spool/printer_handles.h"
#include "spool/printer_info.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

struct EnumScope {
  bool local = false;
  bool with_server = false;
};

// Which printers a flag set names. This machine has no printer connections and no network providers.
std::optional<EnumScope> enum_scope(DWORD flags, const WCHAR* name) {
  EnumScope scope;
  if (flags & PRINTER_ENUM_LOCAL) scope.local = true;
  if (flags & PRINTER_ENUM_NAME) {
    if (!is_local_server(name)) return std::nullopt;
    scope.local = true;
    scope.with_server = !(flags & PRINTER_ENUM_LOCAL) && !wview(name).empty();
  }
  return scope;
}

std::vector<PrinterView> enum_views(const EnumScope& scope, DWORD flags) {
  std::vector<PrinterView> views;
  if (!scope.local) return views;
  for (const auto& name : printer_names()) {
    auto rec = load_printer(name);
    if (!rec) continue;
    if ((flags & PRINTER_ENUM_SHARED) && !(rec->attributes & PRINTER_ATTRIBUTE_SHARED)) continue;
    views.push_back(view_printer(std::move(*rec), scope.with_server));
  }
  return views;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return winplat::edge::call("GetPrinterW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (!pcbNeeded) return fail(RPC_X_NULL_REF_POINTER);
    size_t record = printer_level_size(Level);
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    auto rec = handle_printer(*h);
    if (!rec) return FALSE;
    PrinterView view = view_printer(std::move(*rec), h->with_server);
    return pack(pPrinter, cbBuf, pcbNeeded, record,
                [&](Packer& pk, BYTE* records) { fill_printer(Level, view, pk, records); });
  });
}

BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf, LPDWORD pcbNeeded,
                          LPDWORD pcReturned) {
  return winplat::edge::call("EnumPrintersW", FALSE, kInternalError, [&]() -> BOOL {
    if (!pcbNeeded || !pcReturned) return fail(RPC_X_NULL_REF_POINTER);
    *pcReturned = 0;
    // Listings give the levels 1, 2, 4 and 5; the others are for one printer at a time.
    size_t record = (Level == 1 || Level == 2 || Level == 4 || Level == 5) ? printer_level_size(Level) : 0;
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    ensure_state();
    auto scope = enum_scope(Flags, Name);
    if (!scope) return fail(ERROR_INVALID_NAME);
    auto views = enum_views(*scope, Flags);
    BOOL ok = pack(pPrinterEnum, cbBuf, pcbNeeded, record * views.size(), [&](Packer& pk, BYTE* records) {
      for (size_t i = 0; i < views.size(); ++i) fill_printer(Level, views[i], pk, records + i * record);
    });
    if (ok) *pcReturned = DWORD(views.size());
    return ok;
  });
}
