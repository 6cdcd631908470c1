// A printer handle with its stable id, its cached name and its level queries.
#include <new>

#include "optionui/runtime/printer_record.h"

namespace ou::pm {

void CopyToCache(WCHAR (&cache)[OU_PM_NAME_CHARS], LPCWSTR name) {
  size_t n = 0;
  if (name)
    for (; n + 1 < OU_PM_NAME_CHARS && name[n]; ++n) cache[n] = name[n];
  cache[n] = 0;
}

void OpenPrinterRecord(PrinterRecord& record, LPCWSTR printerName, DWORD access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  OpenPrinterHandle(printerName, &defaults, record.printer);
  CopyToCache(record.cachedName, printerName);
}

LPBYTE QueryPrinterLevel(PrinterRecord& record, DWORD level, LPDWORD size) {
  if (size) *size = 0;
  if (!record.printer || level < 1 || level > OU_PM_PRINTER_LEVELS) return nullptr;
  HANDLE printer = record.printer.get();
  DWORD bytes = 0;
  bool ok = QueryGrowing(record.info[level - 1], bytes, [&](LPBYTE buffer, DWORD cb, LPDWORD needed) {
    return ::GetPrinterW(printer, level, buffer, cb, needed) != FALSE;
  });
  if (!ok) return nullptr;
  if (size) *size = bytes;
  return record.info[level - 1].get();
}

}  // namespace ou::pm

using namespace ou::pm;

COUPM_Printer::COUPM_Printer(LPCWSTR printerName, DWORD access, LPCWSTR keyName, DWORD defaultId)
    : record_(new (std::nothrow) Record) {
  if (!record_) return;
  OpenPrinterRecord(*record_, printerName, access);
  if (record_->printer && keyName) record_->id = TakePrinterId(record_->printer.get(), keyName, defaultId);
}

COUPM_Printer::~COUPM_Printer() { delete record_; }

// Refused: the target keeps its own record, so no two objects release the same one.
COUPM_Printer& COUPM_Printer::operator=(const COUPM_Printer&) {  // NOLINT(bugprone-unhandled-self-assignment)
  return *this;
}

LPBYTE COUPM_Printer::GetPrinterW(DWORD level, LPDWORD size) {
  if (!record_) {
    if (size) *size = 0;
    return nullptr;
  }
  return QueryPrinterLevel(*record_, level, size);
}

PPRINTER_INFO_1W COUPM_Printer::GetPrinterInfo1(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_1W>(GetPrinterW(1, size));
}
PPRINTER_INFO_2W COUPM_Printer::GetPrinterInfo2(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_2W>(GetPrinterW(2, size));
}
PPRINTER_INFO_3 COUPM_Printer::GetPrinterInfo3(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_3>(GetPrinterW(3, size));
}
PPRINTER_INFO_4W COUPM_Printer::GetPrinterInfo4(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_4W>(GetPrinterW(4, size));
}
PPRINTER_INFO_5W COUPM_Printer::GetPrinterInfo5(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_5W>(GetPrinterW(5, size));
}
PPRINTER_INFO_6 COUPM_Printer::GetPrinterInfo6(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_6>(GetPrinterW(6, size));
}
PPRINTER_INFO_7W COUPM_Printer::GetPrinterInfo7(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_7W>(GetPrinterW(7, size));
}
PPRINTER_INFO_8W COUPM_Printer::GetPrinterInfo8(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_8W>(GetPrinterW(8, size));
}
PPRINTER_INFO_9W COUPM_Printer::GetPrinterInfo9(LPDWORD size) {
  return reinterpret_cast<PPRINTER_INFO_9W>(GetPrinterW(9, size));
}

DWORD COUPM_Printer::GetJobCount() {
  PPRINTER_INFO_2W info = GetPrinterInfo2(nullptr);
  return info ? info->cJobs : 0;
}

LPCWSTR COUPM_Printer::GetName() {
  PPRINTER_INFO_2W info = GetPrinterInfo2(nullptr);
  if (!info || !info->pPrinterName) return nullptr;
  CopyToCache(record_->cachedName, info->pPrinterName);
  return info->pPrinterName;
}

LPCWSTR COUPM_Printer::GetCachedName() { return record_ && record_->cachedName[0] ? record_->cachedName : nullptr; }

DWORD COUPM_Printer::GetId() { return record_ ? record_->id : 0; }

BOOL COUPM_Printer::isValid() { return record_ && record_->printer && record_->id != OU_PM_NO_STORED_ID; }

COUPM_Printer::operator void*() { return record_ ? record_->printer.get() : nullptr; }
