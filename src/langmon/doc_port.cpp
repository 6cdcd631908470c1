// The job's start and end as far as the port needs them: the job's names and printer, the port job
// held for the job's run, and the lower monitor's job opened and ended around it.
#include <windows.h>
#include <winsplp.h>

#include <cstring>

#include "langmon/lm_model.h"
#include "langmon/job_start.h"
#include "langmon/lm_text.h"
#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_guard.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/record_list.h"

namespace {

LM_PORT_RECORD* PortRecord(HANDLE port) {
  auto* record = static_cast<LM_PORT_RECORD*>(port);
  return IsValidRecord(record) && record->OwnerMonitor != record ? record : nullptr;
}

void TakeJobIdentity(LM_PORT_RECORD* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  std::memset(record->PrinterName, 0, sizeof record->PrinterName);
  std::memset(record->DocumentName, 0, sizeof record->DocumentName);
  record->JobId = 0;
  record->Printer = nullptr;
  record->InJob = 0;
  if (printerName) lstrcpynW(record->PrinterName, printerName, kLmPrinterNameChars);
  auto* doc = reinterpret_cast<DOC_INFO_1W*>(docInfo);
  if (doc && level == 1 && doc->pDocName) lstrcpynW(record->DocumentName, doc->pDocName, kLmDocumentNameChars);
  if (jobId && printerName) {
    HANDLE printer = nullptr;
    if (OpenPrinterW(printerName, &printer, nullptr)) record->Printer = printer;
  }
  record->JobId = jobId;
  record->InJob = 1;
}

void MarkLastPageEjected(LM_PORT_RECORD* record) {
  if (!record->Printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  SetJobW(record->Printer, record->JobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

void ClosePrinterOfJob(LM_PORT_RECORD* record) {
  if (record->Printer) ClosePrinter(record->Printer);
  record->Printer = nullptr;
  record->InJob = 0;
}

}  // namespace

BOOL WINAPI StartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  LM_PORT_RECORD* record = PortRecord(port);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (record->PassThrough) {
    TakeJobIdentity(record, printerName, jobId, level, docInfo);
    return LowerStartDocPort(record, printerName, jobId, level, docInfo);
  }
  if (!TryTakePortJob(record)) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  TakeJobIdentity(record, printerName, jobId, level, docInfo);
  BeginPortJob(record, printerName, jobId, level, docInfo);  // a failed start is reported at the job's end
  return TRUE;
}

BOOL WINAPI EndDocPort(HANDLE port) {
  LM_PORT_RECORD* record = PortRecord(port);
  if (!record) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (record->PassThrough) {
    BOOL ok = LowerEndDocPort(record);
    DWORD error = GetLastError();
    MarkLastPageEjected(record);
    ClosePrinterOfJob(record);
    SetLastError(error);
    return ok;
  }
  if (!HasPortJob(record)) {
    ClosePrinterOfJob(record);
    SetLastError(ERROR_INVALID_PARAMETER);
    return TRUE;
  }
  if (!record->LowerJobClosed && record->Streaming) {
    LowerEndDocPort(record);
    record->LowerJobClosed = 1;
  }
  MarkLastPageEjected(record);
  CleanupPortJob(record);
  ReleasePortJob(record);
  ClosePrinterOfJob(record);
  return TRUE;
}
