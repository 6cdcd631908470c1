// The job's start and end on a port: the port job taken for the job's run, the job's names, printer,
// status monitor and questions at the start; completion, copies, the job's messages and logs and the
// spooler's job control at the end.
#include <windows.h>
#include <winsplp.h>

#include <cstring>
#include <vector>

#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/job_end.h"
#include "langmon/job_start.h"
#include "langmon/lower_port.h"
#include "langmon/monitor_entry.h"
#include "langmon/monitor_session.h"
#include "langmon/os_classify.h"
#include "langmon/port_guard.h"
#include "langmon/record_list.h"

namespace {

constexpr int kOsCodeRetains = 203;

LM_PORT_RECORD* PortRecord(HANDLE port) {
  auto* record = static_cast<LM_PORT_RECORD*>(port);
  return IsValidRecord(record) && record->OwnerMonitor != record ? record : nullptr;
}

// The job's level-1 or level-2 information, empty when it cannot be read.
std::vector<BYTE> ReadJob(HANDLE printer, DWORD jobId, DWORD level) {
  if (!printer) return {};
  DWORD needed = 0;
  GetJobW(printer, jobId, level, nullptr, 0, &needed);
  if (needed < (level == 1 ? sizeof(JOB_INFO_1W) : sizeof(JOB_INFO_2W))) return {};
  std::vector<BYTE> info(needed);
  if (!GetJobW(printer, jobId, level, info.data(), needed, &needed)) return {};
  return info;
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
  std::memset(record->JobOwner, 0, sizeof record->JobOwner);
  std::vector<BYTE> job = ReadJob(record->Printer, jobId, 1);
  if (job.empty()) return;
  auto* info = reinterpret_cast<JOB_INFO_1W*>(job.data());
  if (info->pDocument) lstrcpynW(record->DocumentName, info->pDocument, kLmDocumentNameChars);
  // Kept for the job's files: a job deleted while it runs still has its result written as its user.
  if (info->pUserName) lstrcpynW(record->JobOwner, info->pUserName, kLmPathChars);
}

// The job-start steps after the port job is held.
void StartPortJob(LM_PORT_RECORD* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  bool started = BeginPortJob(record, printerName, jobId, level, docInfo);
  ResetPathBlocks(record);
  record->AppPreviewCounter = 0;
  std::memset(record->TapeRecordPath, 0, sizeof record->TapeRecordPath);
  if (!started) record->UserCancelled = 1;
  std::vector<BYTE> job = ReadJob(record->Printer, jobId, 2);
  LPCWSTR machine = job.empty() ? nullptr : TakeJobOrigin(record, reinterpret_cast<JOB_INFO_2W*>(job.data())->pMachineName);
  DWORD startMessage = record->ErrorMessageId;
  bool session = OpenJobSession(record, machine);
  // A port that did not open its job keeps that message: the missing status monitor is not the cause.
  if (!started && startMessage) record->ErrorMessageId = startMessage;
  if (session && started) {
    if (AskTestPageQuestion(record))
      record->UserCancelled = 1;
    else
      ReadUserDialogSettings(record);
  }
  ResetProgress(record);
}

void MarkLastPageEjected(LM_PORT_RECORD* record) {
  if (!record->Printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  SetJobW(record->Printer, record->JobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
}

void ReleaseRetainedJobAtEnd(LM_PORT_RECORD* record) {
  if (ClassifyOsVersion() != kOsCodeRetains) return;
  std::vector<BYTE> job = ReadJob(record->Printer, record->JobId, 2);
  if (!job.empty() && (reinterpret_cast<JOB_INFO_2W*>(job.data())->Status & JOB_STATUS_RETAINED))
    SetJobW(record->Printer, record->JobId, 0, nullptr, JOB_CONTROL_RELEASE);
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
  // The port job is taken before anything of the record changes: a refused start leaves the running
  // operation's names and printer alone.
  if (!TryTakePortJob(record)) {
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  TakeJobIdentity(record, printerName, jobId, level, docInfo);
  StartPortJob(record, printerName, jobId, level, docInfo);  // a job that cannot print is reported at its end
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
  DWORD error = ERROR_SUCCESS;
  if (!HasPortJob(record)) {
    error = ERROR_INVALID_PARAMETER;
  } else {
    FinishPortJob(record);
    MarkLastPageEjected(record);
    CleanupPortJob(record);
    FreePathBlocks(record);
    FreeProgressCarry(record);
    ReleasePortJob(record);  // last: a request may take the port only once the job's state is gone
    error = GetLastError();
  }
  ReleaseRetainedJobAtEnd(record);
  ClosePrinterOfJob(record);
  SetLastError(error);
  return TRUE;
}
