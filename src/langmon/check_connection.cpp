// The connection test of the request servers: one status read in a port job of its own.
#include "langmon/job_start.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/request_ops.h"
#include "langmon/send_loop.h"
#include "langmon/status_protocol.h"

DWORD CheckConnection(LM_PORT_RECORD* port) {
  RequestPortJob job(port);
  if (!job) return kConnectPortBusy;
  bool read = BeginPortJob(port, port->PrinterName, 0, 1, nullptr) && ReadPrinterStatus(port);
  CleanupPortJob(port);
  return read ? kConnectAnswered : kConnectNoAnswer;
}
