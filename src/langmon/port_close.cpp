// ClosePort. The port stops taking new work, its servers close, the threads and callbacks still on the
// record get a bounded time to leave, and only then is the lower port closed and the record freed; a
// thread that outlives the wait does that itself when it leaves, so nothing frees the record under it.
#include <windows.h>

#include <atomic>

#include "common/scoped_handles.h"
#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/print_log_sender.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/record_list.h"

namespace {

std::atomic<DWORD> g_closeWaitMs{kCloseWaitMs};

// Empties a published session name; a printer that cannot be opened keeps its value.
void EmptySessionValue(LPCWSTR printerName, LPCWSTR valueName) {
  if (!printerName[0]) return;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ScopedPrinter printer;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), printer.put(), &defaults)) return;
  WCHAR empty[1] = {0};
  SetPrinterDataW(printer.get(), const_cast<LPWSTR>(valueName), REG_SZ, reinterpret_cast<LPBYTE>(empty), sizeof empty);
}

void CloseThreadHandle(HANDLE* thread) {
  if (*thread) CloseHandle(*thread);
  *thread = nullptr;
}

// Runs once no thread or callback is left on the record.
void TearDownPort(LM_PORT_RECORD* record) {
  if (record->PortFlags & kPortJobOpen) {
    CleanupPortJob(record);  // a soft mode or request left open
    record->PortFlags &= ~kPortJobOpen;
  }
  LowerClosePort(record);
  CloseThreadHandle(&record->RequestThread);
  CloseThreadHandle(&record->LogThread);
  record->LogThreadId = 0;
  if (record->LogLibrary) FreeLibrary(record->LogLibrary);
  record->LogLibrary = nullptr;
  FreePortRecord(record);
}

}  // namespace

void SetCloseWaitMs(DWORD ms) { g_closeWaitMs = ms; }

BOOL WINAPI ClosePort(HANDLE port) {
  auto* record = static_cast<LM_PORT_RECORD*>(port);
  if (!IsValidRecord(record) || record->OwnerMonitor == record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MarkPortClosing(record);
  RemovePortRecord(record->OwnerMonitor, record);
  StopPrintLog(record);
  CloseRequestServers(record);
  EmptySessionValue(record->ServerPrinterName, u"SessionName");
  EmptySessionValue(record->ServerPrinterName, u"WP_SessionName");
  if (WaitPortIdleOrHandOver(record, g_closeWaitMs, TearDownPort)) TearDownPort(record);
  return TRUE;
}
