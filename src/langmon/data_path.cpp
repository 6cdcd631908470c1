// WritePort of a normal port: the job header first, then the stream. A job that fails here is cancelled
// in the spooler and the call reports every byte taken, so that the spooler drops the rest of the job.
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/spooler_wrappers.h"

namespace {

constexpr DWORD kDetailNoMemory = 204;
constexpr DWORD kBitmapFailed = 1315;
constexpr DWORD kViewerPrint = 1, kViewerCancel = 2;
constexpr DWORD kMachineAfterSendFailure = 1;

// Step 5: Stop in the printing dialog, and the viewer's answer (0 when it has none yet).
DWORD PollUser(LM_PORT_RECORD* port) {
  if (WillPrint(port)) GetStopPressed(port);
  DWORD viewer = GetViewerValue(port);
  if (viewer == kViewerCancel) port->UserCancelled = 1;
  return viewer;
}

// Step 6: the pages held for the viewer go to the printer once, as one copy.
bool PrintConfirmedPreview(LM_PORT_RECORD* port) {
  auto* saved = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof port->PacketBuffer));
  if (!saved) {
    port->DetailCode = kDetailNoMemory;
    return false;
  }
  std::memcpy(saved, port->PacketBuffer, sizeof port->PacketBuffer);
  DWORD copies = port->Copies, jobEnd = port->JobEndSeen;
  port->PreviewConfirmed = 1;
  port->Copies = 1;
  bool ok = PrintRemainingCopies(port);
  std::memcpy(port->PacketBuffer, saved, sizeof port->PacketBuffer);
  GlobalFree(saved);
  port->Copies = copies;
  port->JobEndSeen = jobEnd;
  if (ok) port->PreviewMode = port->PreviewViewer = port->PreviewConfirmed = 0;
  return ok;
}

void CancelSpoolerJob(LM_PORT_RECORD* port) {
  ControlPortJob(port, kPortJobControlCancel);
  port->UserCancelled = 1;
}

// Step 8: a resumable job goes to the reprint machine; any other is cancelled and its data swallowed.
// After a resend the job goes on with the bytes this call took (they are in the job data file or held),
// so the spooler must not write them again.
bool Fail(LM_PORT_RECORD* port, DWORD length, LPDWORD written, DWORD taken = 0) {
  if (CanResume(port) && RunPrintStateMachine(port, kMachineAfterSendFailure)) {
    if (written) *written = taken;
    return true;
  }
  CancelSpoolerJob(port);
  if (written) *written = length;
  return true;
}

// Steps 1 to 8; the result of the call before the detail-code step.
bool Write(LM_PORT_RECORD* port, const BYTE* data, DWORD length, LPDWORD written) {
  DWORD taken = 0;
  if (!HasPortJob(port)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return Fail(port, length, written);
  }
  if (!port->HeaderParsed) {
    bool ok = ParseJobHeader(port, data, length, &taken);
    if (written) *written = taken;
    return ok ? true : Fail(port, length, written);
  }
  if (port->UserCancelled) {
    if (written) *written = length;
    return true;
  }
  if (!port->Streaming) return Fail(port, length, written);
  DWORD viewer = PollUser(port);
  if (port->UserCancelled) return Fail(port, length, written);
  if (port->PreviewViewer && viewer == kViewerPrint && !PrintConfirmedPreview(port)) return Fail(port, length, written);
  if (!SendJobData(port, data, length, &taken)) return Fail(port, length, written, taken);
  if (written) *written = taken;
  if (WillPrint(port)) EnableStop(port, port->JobEndSeen ? 0 : 1);
  return true;
}

}  // namespace

BOOL WritePortData(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written) {
  if (written) *written = 0;
  bool result = Write(record, buffer, size, written);
  if (record->DetailCode) {
    if (TestEscapeFlag(record, kEscapePreviewBlock))
      record->ErrorMessageId = kBitmapFailed;
    else if (record->PreviewViewer)
      ViewerNotify(record);
    CancelSpoolerJob(record);
    if (written) *written = size;
  }
  return result ? TRUE : FALSE;
}
