/*
 * Builds unique server names and keeps them as string values in the printer's data, where a later
 * opening can read them. Reading works on a printer handle the caller already has, while
 * publishing opens its own with full access and closes it again. Uniqueness rests on a
 * process-wide time stamp guarded by a lock. Failures come back as a null handle, an empty text or
 * false.
 */
#include "langmon/request_server_names.h"

#include <strsafe.h>

#include <mutex>

#include "common/scoped_handles.h"
#include "langmon/port_guard.h"
#include "optionui/runtime/ou_records.h"

namespace {

constexpr DWORD kRetryMs = 1000;
constexpr DWORD kValueBytes = 520;

// The current UTC time, at least one millisecond after the last stamp handed out.
SYSTEMTIME NextStamp() {
  static std::mutex lock;
  static ULONGLONG last = 0;
  std::lock_guard guard(lock);
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME ft;
  SystemTimeToFileTime(&now, &ft);
  // File times count 100 ns, so this rounds down to whole milliseconds, the finest step a name
  // shows. A second call in the same millisecond gets the last stamp plus 10000, one millisecond
  // later.
  ULONGLONG stamp = (ULONGLONG(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 10000 * 10000;
  if (stamp <= last) stamp = last + 10000;
  last = stamp;
  ft.dwLowDateTime = DWORD(stamp);
  ft.dwHighDateTime = DWORD(stamp >> 32);
  FileTimeToSystemTime(&ft, &now);
  return now;
}

}  // namespace

HANDLE OpenServerPrinter(LM_PORT_RECORD* record, DWORD access, int tries) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  for (int k = 0; k < tries && !IsPortClosing(record); ++k) {
    if (k) Sleep(kRetryMs);
    HANDLE printer = nullptr;
    if (OpenPrinterW(record->ServerPrinterName, &printer, access ? &defaults : nullptr)) return printer;
  }
  return nullptr;
}

std::u16string ReadNameValue(HANDLE printer, LPCWSTR value) {
  // One character more than the read may fill, so an unterminated value still ends. A value over
  // 520 bytes fails the read and counts as missing.
  WCHAR text[kValueBytes / sizeof(WCHAR) + 1] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(value), &type, reinterpret_cast<LPBYTE>(text), kValueBytes,
                      &needed) != ERROR_SUCCESS || type != REG_SZ)
    return {};
  return text;
}

bool PublishName(LM_PORT_RECORD* record, LPCWSTR value, const std::u16string& name, int tries) {
  ScopedPrinter printer(OpenServerPrinter(record, PRINTER_ALL_ACCESS, tries));
  if (!printer) return false;
  // The terminator is counted, so clearing a name writes a lone zero character.
  DWORD bytes = DWORD((name.size() + 1) * sizeof(WCHAR));
  return SetPrinterDataW(printer.get(), const_cast<LPWSTR>(value), REG_SZ,
                         reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())), bytes) == ERROR_SUCCESS;
}

std::u16string MakeRequestServerName(LPCWSTR format, LPCWSTR driverName) {
  SYSTEMTIME now = NextStamp();
  WCHAR name[OU_SERVER_NAME_CHARS] = {};
  HRESULT hr = StringCchPrintfW(name, OU_SERVER_NAME_CHARS, format, driverName, now.wYear, now.wMonth, now.wDay,
                                now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  // A name too long for the buffer makes the formatting fail, and the cut text is dropped instead
  // of being used.
  return SUCCEEDED(hr) && name[0] ? name : std::u16string();
}
