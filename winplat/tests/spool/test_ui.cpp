// A printer user-interface library for the spooler tests (the config file of a test driver). Each call
// appends a line to C:\testui.log, and the answers are fixed:
//   DrvPrinterEvent          "event <printer> <event> <flags>", TRUE
//   DrvDeviceCapabilities    "caps <printer> <capability> out=<0|1> dm=<0|1> handle=<ok|bad>";
//                            DC_PAPERS: 2 papers {DMPAPER_A4, DMPAPER_A5}; DC_COPIES: the DEVMODE's
//                            dmCopies (1 without one); anything else -1
//   DrvDocumentPropertySheets "sheets <printer> fMode=<hex> in=<0|1> out=<0|1> cbOut=<n>"; a DEVMODE of
//                            kDevModeSize bytes: dmCopies from the input (1 without), private bytes 0x5A
//   DrvDevicePropertySheets  "device", -1 (no sheet here)
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr WORD kExtra = 80;
constexpr LONG kDevModeSize = sizeof(DEVMODEW) + kExtra;

std::string ascii(LPCWSTR s) {
  std::string out;
  for (; s && *s; ++s) out += char(*s < 0x80 ? *s : '?');
  return out;
}

void log_line(const std::string& line) {
  HANDLE f = CreateFileW(u"C:\\testui.log", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(f);
}

bool handle_ok(HANDLE h) {
  DWORD needed = 0;
  return !GetPrinterW(h, 4, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

}  // namespace

BOOL WINAPI DrvPrinterEvent(PWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM) {
  log_line("event " + ascii(pPrinterName) + " " + std::to_string(DriverEvent) + " " + std::to_string(Flags));
  return TRUE;
}

DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                   PDEVMODEW pDevMode) {
  log_line("caps " + ascii(pDeviceName) + " " + std::to_string(iDevCap) + " out=" + (pvOutput ? "1" : "0") +
           " dm=" + (pDevMode ? "1" : "0") + " handle=" + (handle_ok(hPrinter) ? "ok" : "bad"));
  switch (iDevCap) {
    case DC_PAPERS:
      if (pvOutput) {
        const WORD papers[2] = {DMPAPER_A4, DMPAPER_A5};
        std::memcpy(pvOutput, papers, sizeof papers);
      }
      return 2;
    case DC_COPIES: return pDevMode ? DWORD(pDevMode->dmCopies) : 1;
    default: return DWORD(-1);
  }
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  if (pPSUIInfo) return -1;  // no sheets here
  auto* dph = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
  char mode[16];
  std::snprintf(mode, sizeof mode, "%X", unsigned(dph->fMode));
  log_line("sheets " + ascii(dph->pszPrinterName) + " fMode=" + mode + " in=" + (dph->pdmIn ? "1" : "0") +
           " out=" + (dph->pdmOut ? "1" : "0") + " cbOut=" + std::to_string(dph->cbOut));
  if (dph->fMode == 0 || !dph->pdmOut) {
    dph->cbOut = kDevModeSize;
    return kDevModeSize;
  }
  if (dph->cbOut < DWORD(kDevModeSize)) return -1;
  auto* out = reinterpret_cast<BYTE*>(dph->pdmOut);
  std::memset(out, 0, sizeof(DEVMODEW));
  std::memset(out + sizeof(DEVMODEW), 0x5A, kExtra);
  dph->pdmOut->dmSpecVersion = 0x401;
  dph->pdmOut->dmSize = sizeof(DEVMODEW);
  dph->pdmOut->dmDriverExtra = kExtra;
  dph->pdmOut->dmFields = DM_COPIES;
  dph->pdmOut->dmCopies = dph->pdmIn ? dph->pdmIn->dmCopies : 1;
  return IDOK;
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) {
  log_line("device");
  return -1;
}
