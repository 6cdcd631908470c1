// The manager's printers: the local printers of the watched drivers, each with the id stored in its
// data, or the next id of the manager's key when it has none yet.
#include <winspool.h>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/printer_manager_record.h"
#include "optionui/runtime/printer_record.h"

using ou::pm::PrinterPair;

bool COUPM_PrinterManager::Record::Watches(LPCWSTR driver) const {
  if (!driver) return false;
  for (const std::u16string& d : drivers)
    if (d == driver) return true;
  return false;
}

DWORD COUPM_PrinterManager::Record::TakeNextId() {
  DWORD id = nextId++;
  CouSetReigistryValue(HKEY_LOCAL_MACHINE, registryPath, u"NextPrinterID", nextId);  // silent without the key
  return id;
}

DWORD COUPM_PrinterManager::Record::AddPrinter(LPCWSTR name) {
  if (!name || FindByName(name, nullptr)) return 0;
  PrinterPair pair;
  pair.printer = std::make_unique<COUPM_Printer>(name, PRINTER_ALL_ACCESS, keyName.c_str(), TakeNextId());
  if (!pair.printer->isValid()) return 0;
  pair.notifier = std::make_unique<COUPM_PrinterNotifier>(name);
  if (!pair.notifier->isValid()) return 0;
  DWORD id = pair.printer->GetId();
  if (id >= nextId) {
    nextId = id;
    TakeNextId();
  }
  printers[id] = std::move(pair);
  return id;
}

void COUPM_PrinterManager::Record::AddLocalPrinters(bool notify) {
  HeapBlock<BYTE> buffer;
  DWORD size = 0, count = 0;
  bool ok = ou::pm::QueryGrowing(buffer, size, [&](LPBYTE b, DWORD cb, LPDWORD needed) {
    return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, cb, needed, &count) != FALSE;
  });
  if (!ok) return;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  for (DWORD i = 0; i < count; ++i) {
    LPCWSTR name = info[i].pPrinterName;
    if (!name || name[0] == u'\\' || !Watches(info[i].pDriverName)) continue;
    DWORD id = AddPrinter(name);
    if (id && notify) Notify(id, 0, OU_PM_EVENT_PRINTER_ADDED);
  }
}
