// Whether the printer answers on its port: a short port job of its own around one status read, refused
// while a job or another request holds the port.
#include "langmon/job_start.h"
#include "langmon/port_guard.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/status_protocol.h"

DWORD CheckConnection(LM_PORT_RECORD* port) {
  if (!TryTakePortJob(port)) return kConnectPortBusy;
  bool answered = BeginPortJob(port, port->PrinterName, 0, 0, nullptr) && ReadPrinterStatus(port);
  CleanupPortJob(port);
  ReleasePortJob(port);
  return answered ? kConnectAnswered : kConnectNoAnswer;
}
