#include <windows.h>

#include "langmon/job_start.h"
#include "langmon/lm_model.h"
#include "langmon/lm_text.h"
#include "langmon/lower_port.h"

namespace {

constexpr DWORD kPortTimeoutMs = 100000;

DWORD LowerStartFailureMessage(LPCWSTR portName) {
  if (StartsWithNoCase(portName, u"BT") || StartsWithNoCase(portName, u"BLE")) return 1102;
  return kModelA ? 1100 : 1101;
}

}  // namespace

bool BeginPortJob(LM_PORT_RECORD* record, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo) {
  record->UserCancelled = 0;
  record->ErrorMessageId = 0;
  record->LowerJobClosed = 0;
  GetSystemTime(&record->JobStartTime);
  record->Streaming = LowerStartDocPort(record, printerName, jobId, level, docInfo);
  if (!record->Streaming) {
    record->UserCancelled = 1;
    record->ErrorMessageId = LowerStartFailureMessage(record->PortName);
    return false;
  }
  COMMTIMEOUTS timeouts{kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs, kPortTimeoutMs};
  LowerSetPortTimeOuts(record, &timeouts);
  return true;
}

