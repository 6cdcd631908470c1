// What a printer DC learns from the spooler: the open printer, its port and its graphics driver's path.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>

namespace winplat::gdi {

struct PrinterSession {
  HANDLE printer = nullptr;
  std::u16string name;
  std::u16string port;
  std::u16string driver_path;
};

// OpenPrinterW with the caller's DEVMODE as the default, then GetPrinterW level 2 and
// GetPrinterDriverW level 3. nullopt (last error set, printer closed) on failure.
std::optional<PrinterSession> open_printer_session(std::u16string_view printer, const DEVMODEW* devmode);

}  // namespace winplat::gdi
