// One change that woke the watch, turned into watch events for the clients whose masks ask for them.
#include <winspool.h>

#include "optionui/runtime/printer_manager_record.h"

using ou::pm::PrinterPair;

namespace {

constexpr DWORD kJobEvents = OU_PM_EVENT_JOB_ADDED | OU_PM_EVENT_JOB_CHANGED | OU_PM_EVENT_JOB_DELETED;
static_assert(kJobEvents == (PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB));

// The event record of the notifier's next change, freed with its items.
class NextRecord {
 public:
  explicit NextRecord(COUPM_PrinterNotifier& notifier) {
    if (notifier.NextEvent(items_)) record_ = COUPM_PrinterNotifier::BuildEventStruct(items_);
  }
  ~NextRecord() {
    if (record_) COUPM_PrinterNotifier::FreeEventStruct(items_, record_);
  }
  NextRecord(const NextRecord&) = delete;
  NextRecord& operator=(const NextRecord&) = delete;
  POU_PM_PRINTER_NOTIFY get() const { return record_; }

 private:
  COU_PortableStruct items_;
  POU_PM_PRINTER_NOTIFY record_ = nullptr;
};

// The events of a watched printer's change; `deleted` when it is gone.
DWORD PrinterEvents(const OU_PM_PRINTER_NOTIFY& record, COUPM_Printer& printer, bool& deleted) {
  deleted = (record.changeFlags & PRINTER_CHANGE_DELETE_PRINTER) != 0;
  if (deleted) return OU_PM_EVENT_PRINTER_DELETED;
  DWORD events = record.changeFlags & kJobEvents;
  if (record.changeFlags & PRINTER_CHANGE_SET_PRINTER) {
    events |= OU_PM_EVENT_PRINTER_CHANGED;
    if (record.pPrinterName && !ou::pm::SameName(record.pPrinterName, printer.GetCachedName())) {
      events |= OU_PM_EVENT_PRINTER_RENAMED;
      printer.GetName();  // the cached name follows
    }
  }
  return events;
}

}  // namespace

void COUPM_PrinterManager::Record::Notify(DWORD printerId, DWORD jobId, DWORD events) {
  if (!callback) return;
  for (const ou::pm::WatchClient& c : clients)
    if (DWORD shared = c.mask & events) callback(c.first.c_str(), c.second.c_str(), printerId, jobId, shared, value);
}

void COUPM_PrinterManager::Record::ProcessChange(DWORD printerId, PrinterPair& removed) {
  if (printerId == 0) {
    if (!server) return;
    NextRecord next(*server);
    const POU_PM_PRINTER_NOTIFY record = next.get();
    if (!record || !(record->changeFlags & PRINTER_CHANGE_ADD_PRINTER)) return;
    if (Watches(record->pDriverName))
      Notify(AddPrinter(record->pPrinterName), record->jobId, OU_PM_EVENT_PRINTER_ADDED);
    // Printers added together come in one change whose record names the last of them: the others
    // are found among the local printers.
    AddLocalPrinters(true);
    return;
  }
  auto it = printers.find(printerId);
  if (it == printers.end()) return;
  NextRecord next(*it->second.notifier);
  const POU_PM_PRINTER_NOTIFY record = next.get();
  if (!record) return;
  bool deleted = false;
  DWORD events = PrinterEvents(*record, *it->second.printer, deleted);
  Notify(printerId, record->jobId, events);
  if (deleted) {
    // The callback may have changed the map: look the printer up again.
    auto again = printers.find(printerId);
    if (again != printers.end()) {
      removed = std::move(again->second);
      printers.erase(again);
    }
  }
}
