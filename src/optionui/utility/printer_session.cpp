// The request server by printer name: its name from the printer data, and the machine that publishes
// the printer (this one, or the computer that shares it).
#include <winspool.h>

#include <cstring>

#include "common/scoped_handles.h"
#include "lm_session.h"

namespace utility {

namespace {

constexpr DWORD kNameChars = 260;

// A text value read as at most `bytes` bytes; a value that does not end inside them is refused.
bool EndsInside(const WCHAR* text, DWORD receivedBytes) {
  for (DWORD i = 0; i < receivedBytes / sizeof(WCHAR); ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

bool ReadSessionName(HANDLE printer, WCHAR (&name)[kNameChars]) {
  std::memset(name, 0, sizeof(name));
  DWORD type = 0, needed = 0;
  WCHAR valueName[] = u"SessionName";
  if (GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(name), kLmSessionNameReadSize, &needed) !=
      ERROR_SUCCESS) {
    return false;
  }
  return EndsInside(name, needed < kLmSessionNameReadSize ? needed : kLmSessionNameReadSize) && name[0] != 0;
}

bool ReadServerName(HANDLE printer, WCHAR (&name)[kNameChars]) {
  std::memset(name, 0, sizeof(name));
  DWORD type = 0, needed = 0;
  if (GetPrinterDataExW(printer, u"DsSpooler", u"serverName", &type, reinterpret_cast<LPBYTE>(name), 520, &needed) !=
      ERROR_SUCCESS) {
    return false;
  }
  return EndsInside(name, needed < 520 ? needed : 520);
}

bool IsThisComputer(const WCHAR* server) {
  WCHAR computer[kNameChars] = {};
  DWORD size = kNameChars;
  if (!GetComputerNameW(computer, &size)) return false;
  return lstrcmpiW(server, computer) == 0;
}

}  // namespace

POU_SESSION_INFO OpenByPrinterName(const PrinterName& printer) {
  if (!printer.convertible) return nullptr;
  ScopedPrinter h;
  if (!OpenPrinterHandle(printer.wide.c_str(), nullptr, h)) return nullptr;
  WCHAR session[kNameChars], server[kNameChars];
  if (!ReadSessionName(h.get(), session) || !ReadServerName(h.get(), server)) return nullptr;
  return RtouOpenSessionByAddrW(session, 1, IsThisComputer(server) ? nullptr : server, nullptr);
}

}  // namespace utility
