// AddPortW, DeletePortW (routed to the port's monitor in the spooler service) and SetPortW level 3 (the
// port's status, shown on every printer that prints to the port).
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <array>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/access_rights.h"
#include "spool/port_list.h"
#include "spool/printer_store.h"
#include "spool/service_calls.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

// PORT_STATUS_* 1..12 as printer status bits.
constexpr std::array<DWORD, 13> kPrinterBitOfPortStatus = {
    0,
    PRINTER_STATUS_OFFLINE,
    PRINTER_STATUS_PAPER_JAM,
    PRINTER_STATUS_PAPER_OUT,
    PRINTER_STATUS_OUTPUT_BIN_FULL,
    PRINTER_STATUS_PAPER_PROBLEM,
    PRINTER_STATUS_NO_TONER,
    PRINTER_STATUS_DOOR_OPEN,
    PRINTER_STATUS_USER_INTERVENTION,
    PRINTER_STATUS_OUT_OF_MEMORY,
    PRINTER_STATUS_TONER_LOW,
    PRINTER_STATUS_WARMING_UP,
    PRINTER_STATUS_POWER_SAVE,
};

DWORD all_port_bits() {
  DWORD bits = 0;
  for (DWORD b : kPrinterBitOfPortStatus) bits |= b;
  return bits;
}

bool prints_to(const PrinterRecord& printer, std::u16string_view port) {
  std::u16string_view list = printer.port;
  while (!list.empty()) {
    auto comma = list.find(u',');
    if (equal_nocase(list.substr(0, comma), port)) return true;
    list = comma == std::u16string_view::npos ? std::u16string_view() : list.substr(comma + 1);
  }
  return false;
}

bool known_port(std::u16string_view port) {
  DWORD error = 0;
  auto live = service::ports(error);
  for (const auto& p : live ? *live : list_ports())
    if (equal_nocase(p.name, port)) return true;
  return false;
}

BOOL set_port_status(std::u16string_view port, const PORT_INFO_3W& info) {
  if (info.dwStatus >= kPrinterBitOfPortStatus.size()) return fail(ERROR_INVALID_PARAMETER);
  if ((info.dwStatus || info.pszStatus) &&
      (info.dwSeverity < PORT_STATUS_TYPE_ERROR || info.dwSeverity > PORT_STATUS_TYPE_INFO))
    return fail(ERROR_INVALID_PARAMETER);
  if (!known_port(port)) return fail(ERROR_UNKNOWN_PORT);
  DWORD bit = kPrinterBitOfPortStatus[info.dwStatus];
  for (const auto& name : printer_names()) {
    auto printer = load_printer(name);
    if (!printer || !prints_to(*printer, port)) continue;
    DWORD status = (printer->status & ~all_port_bits()) | bit;
    if (status != printer->status) save_printer_status(printer->name, status);
  }
  return TRUE;
}

// A local port (a value of the Ports key) belongs to the spooler itself.
bool delete_local_port(std::u16string_view port) {
  auto ports = registry::RegKey::open(HKEY_LOCAL_MACHINE, kPortsKey, KEY_ALL_ACCESS);
  if (!ports) return false;
  for (const auto& name : ports->value_names())
    if (equal_nocase(name, port)) return ports->remove_value(name) == ERROR_SUCCESS;
  return false;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI AddPortW(LPWSTR pName, HWND, LPWSTR pMonitorName) {
  return winplat::edge::call("AddPortW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (!pMonitorName || !*pMonitorName) return fail(ERROR_INVALID_PARAMETER);
    DWORD error = service::add_port(winplat::wview(pMonitorName));
    return error ? fail(error) : TRUE;
  });
}

BOOL WINAPI DeletePortW(LPWSTR pName, HWND, LPWSTR pPortName) {
  return winplat::edge::call("DeletePortW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (!pPortName || !*pPortName) return fail(ERROR_INVALID_PARAMETER);
    if (!caller_is_admin()) return fail(ERROR_ACCESS_DENIED);
    if (delete_local_port(winplat::wview(pPortName))) return TRUE;
    DWORD error = service::delete_port(winplat::wview(pPortName));
    return error ? fail(error) : TRUE;
  });
}

BOOL WINAPI SetPortW(LPWSTR pName, LPWSTR pPortName, DWORD dwLevel, LPBYTE pPortInfo) {
  return winplat::edge::call("SetPortW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (dwLevel != 3) return fail(ERROR_INVALID_LEVEL);
    if (!pPortName || !*pPortName || !pPortInfo) return fail(ERROR_INVALID_PARAMETER);
    if (!caller_is_admin()) return fail(ERROR_ACCESS_DENIED);
    return set_port_status(winplat::wview(pPortName), *reinterpret_cast<const PORT_INFO_3W*>(pPortInfo));
  });
}
