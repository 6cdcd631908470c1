// The lower port job around the reprint machine: ended while the user decides, started again (with the
// long time-outs of a resend) before anything goes to the printer, and the spooler job retained on the
// systems that would otherwise let it go meanwhile.
#include <winspool.h>

#include "langmon/lower_port.h"
#include "langmon/os_classify.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/reprint_machine.h"

namespace {

constexpr int kOsCodeRetains = 203;
constexpr DWORD kResendTimeoutMs = 100000;

}  // namespace

void EndLowerJob(LM_PORT_RECORD* port) {
  if (!port->LowerJobClosed) LowerEndDocPort(port);
  port->LowerJobClosed = 1;
}

bool RestartLowerJob(LM_PORT_RECORD* port) {
  if (!port->LowerJobClosed) return true;
  // Port monitors refuse a start without document information: the job's own name goes with it.
  DOC_INFO_1W info{port->DocumentName, nullptr, nullptr};
  if (!LowerStartDocPort(port, port->PrinterName, 0, 1, reinterpret_cast<LPBYTE>(&info))) {
    port->ErrorMessageId = NotConnectedErrorId(port);
    return false;
  }
  COMMTIMEOUTS timeouts{kResendTimeoutMs, kResendTimeoutMs, kResendTimeoutMs, kResendTimeoutMs, kResendTimeoutMs};
  LowerSetPortTimeOuts(port, &timeouts);
  port->LowerJobClosed = 0;
  return true;
}

void RetainSpoolerJob(LM_PORT_RECORD* port) {
  if (ClassifyOsVersion() != kOsCodeRetains || !port->Printer) return;
  SetJobW(port->Printer, port->JobId, 0, nullptr, JOB_CONTROL_RETAIN);
}
