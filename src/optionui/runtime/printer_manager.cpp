// The printer manager's life and its queries: construction from the watched drivers, the watch
// clients, and the printers by name and by id.
#include <strsafe.h>
#include <winspool.h>

#include <new>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/printer_manager_record.h"

using ou::pm::Locked;
using ou::pm::PrinterPair;

namespace ou::pm {

bool SameName(LPCWSTR a, LPCWSTR b) { return a && b && CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL; }

}  // namespace ou::pm

namespace {

// At most 259 characters of names, split at "|"; empty pieces name no driver.
std::vector<std::u16string> SplitDrivers(LPCWSTR names) {
  std::vector<std::u16string> drivers;
  std::u16string all = names ? std::u16string(names) : std::u16string();
  if (all.size() > OU_PM_DRIVER_NAMES_CHARS) all.resize(OU_PM_DRIVER_NAMES_CHARS);
  for (size_t start = 0; start <= all.size();) {
    size_t cut = all.find(u'|', start);
    if (cut == std::u16string::npos) cut = all.size();
    if (cut > start) drivers.push_back(all.substr(start, cut - start));
    start = cut + 1;
  }
  return drivers;
}

void Build(COUPM_PrinterManager::Record& r, LPCWSTR driverNames, LPCWSTR serviceName, LPCWSTR keyName) {
  if (keyName) r.keyName = keyName;
  StringCchPrintfW(r.registryPath, OU_PM_REGISTRY_PATH_CHARS, u"Software\\%s\\%s", u"",
                   serviceName ? serviceName : OU_PM_DEFAULT_SERVICE);
  DWORD next = 0;
  if (CouGetReigistryValue(HKEY_LOCAL_MACHINE, r.registryPath, u"NextPrinterID", &next)) r.nextId = next;
  r.drivers = SplitDrivers(driverNames);
  r.server = std::make_unique<COUPM_PrinterNotifier>(nullptr);
  if (!r.server->isValid()) r.server.reset();
  r.stopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!r.stopEvent) return;
  Locked held(r.lock);
  r.AddLocalPrinters(false);
}

}  // namespace

COUPM_PrinterManager::COUPM_PrinterManager(LPCWSTR driverNames, LPCWSTR serviceName, LPCWSTR keyName)
    : record_(new (std::nothrow) Record) {
  if (!record_) return;
  try {
    Build(*record_, driverNames, serviceName, keyName);
  } catch (...) {  // out of memory: the manager stays with what it has
  }
}

COUPM_PrinterManager::~COUPM_PrinterManager() {
  if (!record_) return;
  EndWatching();
  {
    Locked held(record_->lock);
    record_->printers.clear();
    record_->server.reset();
    record_->stopEvent.reset();
    record_->clients.clear();
    record_->drivers.clear();
  }
  delete record_;
}

// Refused: the target keeps its own record, so no two objects release the same one.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, so nothing to guard
COUPM_PrinterManager& COUPM_PrinterManager::operator=(const COUPM_PrinterManager&) {
  return *this;
}

BOOL COUPM_PrinterManager::RegisterWatchClient(LPCWSTR firstName, LPCWSTR secondName, DWORD mask) {
  if (!record_) return FALSE;
  try {
    Locked held(record_->lock);
    record_->clients.push_back({firstName ? firstName : u"", secondName ? secondName : u"", mask});
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

BOOL COUPM_PrinterManager::UnregisterWatchClient(LPCWSTR firstName, LPCWSTR secondName) {
  if (!record_) return FALSE;
  std::u16string_view first = firstName ? firstName : u"", second = secondName ? secondName : u"";
  Locked held(record_->lock);
  std::erase_if(record_->clients, [&](const ou::pm::WatchClient& c) { return c.first == first && c.second == second; });
  return TRUE;
}

LPCWSTR COUPM_PrinterManager::Record::CurrentName(PrinterPair& pair) {
  // Read without refreshing the cached name: the watch tells a rename by the name it cached.
  PPRINTER_INFO_2W info = pair.printer->GetPrinterInfo2(nullptr);
  return info && info->pPrinterName ? info->pPrinterName : pair.printer->GetCachedName();
}

PrinterPair* COUPM_PrinterManager::Record::FindByName(LPCWSTR name, DWORD* id) {
  for (auto& [printerId, pair] : printers) {
    if (ou::pm::SameName(CurrentName(pair), name)) {
      if (id) *id = printerId;
      return &pair;
    }
  }
  return nullptr;
}

DWORD COUPM_PrinterManager::GetPrinterId(LPCWSTR printerName) {
  if (!record_ || !printerName) return 0;
  Locked held(record_->lock);
  DWORD id = 0;
  return record_->FindByName(printerName, &id) ? id : 0;
}

BOOL COUPM_PrinterManager::GetPrinterName(DWORD printerId, LPWSTR buffer, DWORD chars) {
  if (!record_ || !buffer) return FALSE;
  Locked held(record_->lock);
  auto it = record_->printers.find(printerId);
  if (it == record_->printers.end()) return FALSE;
  LPCWSTR name = Record::CurrentName(it->second);
  return name && SUCCEEDED(StringCchCopyW(buffer, chars, name));
}
