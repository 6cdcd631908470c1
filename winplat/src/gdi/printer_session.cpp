#include "gdi/printer_session.h"

#include <vector>

#include "gdi/call_log.h"

namespace winplat::gdi {
namespace {

// The size protocol of the spooler's Get calls.
template <class Call>
std::optional<std::vector<BYTE>> two_calls(Call call) {
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::vector<BYTE> buf(needed);
  if (!call(buf.data(), needed, &needed)) return std::nullopt;
  return buf;
}

}  // namespace

std::optional<PrinterSession> open_printer_session(std::u16string_view printer, const DEVMODEW* devmode) {
  PrinterSession s;
  s.name = std::u16string(printer);
  PRINTER_DEFAULTSW defaults{nullptr, const_cast<DEVMODEW*>(devmode), PRINTER_ACCESS_USE};
  log_call("OpenPrinterW");
  if (!OpenPrinterW(s.name.data(), &s.printer, &defaults)) return std::nullopt;
  auto info = two_calls([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(s.printer, 2, b, n, need); });
  auto driver = info ? two_calls([&](BYTE* b, DWORD n, DWORD* need) {
    return GetPrinterDriverW(s.printer, nullptr, 3, b, n, need);
  })
                     : std::nullopt;
  if (!driver) {
    DWORD e = GetLastError();
    ClosePrinter(s.printer);
    SetLastError(e);
    return std::nullopt;
  }
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info->data());
  auto* di = reinterpret_cast<DRIVER_INFO_3W*>(driver->data());
  if (pi->pPortName) s.port = pi->pPortName;
  if (di->pDriverPath) s.driver_path = di->pDriverPath;
  return s;
}

}  // namespace winplat::gdi
