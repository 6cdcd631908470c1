// Change notifications of one printer (or of the local print server): fetched with the notifier's
// options, re-fetched in full when the spooler had to discard some, and turned into portable items.
#include "optionui/runtime/printer_notifier.h"

#include <new>

#include "optionui/runtime/printer_record.h"

struct COUPM_PrinterNotifier::Record {
  COUPM_Printer::Record printer;
  HANDLE change = INVALID_HANDLE_VALUE;
  WORD printerFields[3] = {PRINTER_NOTIFY_FIELD_PRINTER_NAME, PRINTER_NOTIFY_FIELD_DRIVER_NAME,
                           PRINTER_NOTIFY_FIELD_STATUS};
  WORD jobFields[2] = {JOB_NOTIFY_FIELD_PRINTER_NAME, JOB_NOTIFY_FIELD_STATUS};
  PRINTER_NOTIFY_OPTIONS_TYPE types[2] = {{PRINTER_NOTIFY_TYPE, 0, 0, 0, 3, printerFields},
                                          {JOB_NOTIFY_TYPE, 0, 0, 0, 2, jobFields}};
  PRINTER_NOTIFY_OPTIONS options{2, 0, 2, types};

  Record() = default;
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
  ~Record() {
    if (change != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(change);
  }
};

namespace {

constexpr int kRefreshTries = 4;  // answers that keep saying "discarded" are given up on

}  // namespace

COUPM_PrinterNotifier::COUPM_PrinterNotifier(LPCWSTR printerName) : record_(new (std::nothrow) Record) {
  if (!record_) return;
  bool server = printerName == nullptr;
  ou::pm::OpenPrinterRecord(record_->printer, printerName, server ? OU_PM_SERVER_ACCESS : PRINTER_ALL_ACCESS);
  if (!record_->printer.printer) return;
  if (server) record_->options.Count = 1;  // printers only
  record_->change = FindFirstPrinterChangeNotification(
      record_->printer.printer.get(), server ? OU_PM_SERVER_CHANGES : OU_PM_PRINTER_CHANGES, 0, &record_->options);
}

COUPM_PrinterNotifier::~COUPM_PrinterNotifier() { delete record_; }

// Refused: the target keeps its own record, so no two objects release the same one.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, so nothing to guard
COUPM_PrinterNotifier& COUPM_PrinterNotifier::operator=(const COUPM_PrinterNotifier&) {
  return *this;
}

BOOL COUPM_PrinterNotifier::isValid() { return record_ && record_->change != INVALID_HANDLE_VALUE; }

COUPM_PrinterNotifier::operator void*() { return record_ ? record_->change : INVALID_HANDLE_VALUE; }

BOOL COUPM_PrinterNotifier::GetNextEventInfo(LPDWORD changeFlags, PPRINTER_NOTIFY_INFO* info) {
  *changeFlags = 0;
  *info = nullptr;
  if (!isValid()) return FALSE;
  PRINTER_NOTIFY_OPTIONS& options = record_->options;
  const DWORD flags = options.Flags;
  for (int i = 0; i < kRefreshTries; ++i) {
    LPVOID raw = nullptr;
    DWORD change = 0;
    BOOL ok = FindNextPrinterChangeNotification(record_->change, &change, &options, &raw);
    options.Flags = flags;
    if (!ok) return FALSE;
    auto* got = static_cast<PPRINTER_NOTIFY_INFO>(raw);
    if (got && (got->Flags & PRINTER_NOTIFY_INFO_DISCARDED)) {
      FreePrinterNotifyInfo(got);
      options.Flags = flags | PRINTER_NOTIFY_OPTIONS_REFRESH;
      continue;
    }
    *changeFlags = change;
    *info = got;
    return TRUE;
  }
  return FALSE;
}

BOOL COUPM_PrinterNotifier::NextEvent(COU_PortableStruct& items) {
  DWORD change = 0;
  PPRINTER_NOTIFY_INFO info = nullptr;
  if (!GetNextEventInfo(&change, &info)) return FALSE;
  BOOL ok = change != 0;
  if (ok) {
    items.Clear();
    ok = items.Append(OU_PM_ITEM_CHANGE_FLAGS, change);
    for (DWORD i = 0; ok && info && i < info->Count; ++i) ok = CrackPrinterNotifyInfoData(&info->aData[i], items);
  }
  if (info) FreePrinterNotifyInfo(info);
  return ok;
}
