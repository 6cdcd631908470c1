// A port job's start: the job state of the record back to its start values, and the lower port job
// opened with the port's time-outs.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "langmon/job_start.h"
#include "langmon/lower_port.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/print_log_sender.h"

namespace {

constexpr DWORD kPortTimeoutMs = 100000;

template <class T>
void Zero(T& field) {
  std::memset(&field, 0, sizeof field);
}

void CloseStale(HANDLE& file) {
  if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
  file = nullptr;
}

void ResetJobState(LM_PORT_RECORD* r) {
  Zero(r->JobHeader), Zero(r->Status), Zero(r->StatusRaw), Zero(r->StatusShown);
  r->HeaderBytes = r->HeaderParsed = r->PathBlockBytes = r->PathBlockFill = r->BlocksComplete = 0;
  Zero(r->PacketBuffer), Zero(r->CarryBuffer);
  r->PacketBytes = r->CarryBytes = r->JobEndSeen = r->MarkFlag = 0;
  r->Dpi = r->Copies = r->LengthFromData = r->MaxTapeWidth = r->MaxTapeLength = r->PreviewOrientation = 0;
  r->PaperCode = -1;
  r->PrintableDots = 0xFFFF;
  r->LabelsPerCopy = r->IndexCount = r->LabelCounter = r->LabelLengthMm = 0;
  Zero(r->PageOffsets);
  r->JobDataBytes = 0;
  CloseStale(r->JobDataFile);  // a job's files are closed and deleted at its end: only a stray one is here
  CloseStale(r->PageIndexFile);
  Zero(r->JobDataPath), Zero(r->PageIndexPath), Zero(r->UploadPath), Zero(r->ResultPath);
  r->SentToPrinter = r->LastError = r->LastPhase = 0;
  r->LoggedError = r->DetailCode = 0;
  Zero(r->UserSettings);
  r->ErrorMessageId = r->UserCancelled = 0;
  Zero(r->JobMachineName);
  r->MonitorSession = nullptr;
  r->SessionError = 0;
  r->EscapeFlags = 0;
  Zero(r->PreviewBlock), Zero(r->ResultLogBlock), Zero(r->ErrorLogBlock);
  r->StopMachine = r->Resending = r->Feeding = r->PrintingDialog = 0;
  r->LastCounter = 0xFFFF;  // the page marker of the reprint state: no counter seen yet
  r->CounterBase = r->PrintedCount = r->WinderAsked = 0;
  r->PreviewMode = r->PreviewViewer = r->PreviewConfirmed = r->WinderMode = r->ReverseOrder = 0;
  r->WaitEachCopy = 0;
}

}  // namespace

bool BeginPortJob(LM_PORT_RECORD* port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  if (!HasPortJob(port) && !TryTakePortJob(port)) {
    SetLastError(ERROR_BUSY);
    return false;
  }
  ResetJobState(port);
  BuildModelText(port);
  GetSystemTime(&port->JobStartTime);
  port->LowerJobClosed = 0;
  // A port job of the monitor's own (a request: no spooler document) still names a document to the
  // port monitor below, which refuses a start without one.
  DOC_INFO_1W ownDocument{printerName, nullptr, nullptr};
  if (!docInfo) {
    level = 1;
    docInfo = reinterpret_cast<LPBYTE>(&ownDocument);
  }
  port->Streaming = LowerStartDocPort(port, printerName, jobId, level, docInfo);
  if (!port->Streaming) {
    port->LowerJobClosed = 1;  // there is no lower job to end
    port->UserCancelled = 1;
    port->ErrorMessageId = NotConnectedErrorId(port);
    return false;
  }
  COMMTIMEOUTS timeouts{kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs};
  LowerSetPortTimeOuts(port, &timeouts);
  return true;
}
