// What a printer manager keeps, and the steps its parts share. Everything in the record is guarded
// by its lock, which admits its own thread again (the watch callback may query the manager).
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/scoped_handles.h"
#include "optionui/runtime/printer_manager.h"
#include "optionui/runtime/printer_notifier.h"
#include "optionui/runtime/printer_object.h"

#define OU_PM_REGISTRY_PATH_CHARS 260
#define OU_PM_DRIVER_NAMES_CHARS 259

namespace ou::pm {

struct PrinterPair {
  std::unique_ptr<COUPM_Printer> printer;
  std::unique_ptr<COUPM_PrinterNotifier> notifier;
};

struct WatchClient {
  std::u16string first;
  std::u16string second;
  DWORD mask = 0;
};

using Locked = ScopedCriticalSection;

bool SameName(LPCWSTR a, LPCWSTR b);  // without regard to letter case

}  // namespace ou::pm

struct COUPM_PrinterManager::Record {
  std::u16string keyName;
  WCHAR registryPath[OU_PM_REGISTRY_PATH_CHARS] = {};
  std::vector<std::u16string> drivers;
  std::map<DWORD, ou::pm::PrinterPair> printers;
  DWORD nextId = 1;
  std::vector<ou::pm::WatchClient> clients;
  std::unique_ptr<COUPM_PrinterNotifier> server;
  ScopedHandle thread;
  ScopedHandle stopEvent;
  OU_PM_WATCH_CALLBACK callback = nullptr;
  LPVOID value = nullptr;
  CRITICAL_SECTION lock;

  Record() { InitializeCriticalSection(&lock); }
  ~Record() { DeleteCriticalSection(&lock); }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // Lock held for all below.
  bool Watches(LPCWSTR driver) const;
  DWORD TakeNextId();
  // The id the printer is watched under, or 0 when it is there already or cannot be watched.
  DWORD AddPrinter(LPCWSTR name);
  // Adds each local printer of a watched driver that is not there yet; `notify`: each one added is
  // reported to the clients.
  void AddLocalPrinters(bool notify);
  // The printer's current name, else the last one known.
  static LPCWSTR CurrentName(ou::pm::PrinterPair& pair);
  ou::pm::PrinterPair* FindByName(LPCWSTR name, DWORD* id);
  void Notify(DWORD printerId, DWORD jobId, DWORD events);
  // One change of the server's notifier (printerId 0) or of a printer's; a deleted printer's pair is
  // handed out in `removed`, to be destroyed once the lock is left.
  void ProcessChange(DWORD printerId, ou::pm::PrinterPair& removed);
};

namespace ou::pm {

DWORD WINAPI WatchThread(LPVOID record);

}  // namespace ou::pm
