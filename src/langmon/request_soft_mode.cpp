// The soft mode's start and end: the port job, the printer's exclusive session, the port time-outs of a
// long device answer, the buffers and the printer's mode commands.
#include <array>

#include "langmon/job_start.h"
#include "langmon/lower_port.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/request_soft_mode.h"
#include "langmon/send_loop.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kSoftBufferBytes = 8192;
constexpr DWORD kReadBufferBytes = 4096;
// Read interval, read multiplier, read constant, write multiplier, write constant (ms).
constexpr COMMTIMEOUTS kSoftTimeouts = kModelA ? COMMTIMEOUTS{2, 2, 2000, 100000, 100000}
                                               : COMMTIMEOUTS{2, 73, 992, 100000, 100000};

std::array<BYTE, 7> ModeCommand(DWORD mode, bool start) {
  BYTE op = mode == 2 ? 0x55 : 0x4A;
  BYTE on = start ? 1 : 0;
  return {0x1B, 0x7B, 0x04, op, on, BYTE(op + on), 0x7D};
}

bool SendModeCommand(LM_PORT_RECORD* port, DWORD mode, bool start) {
  auto command = ModeCommand(mode, start);
  return PortWrite(port, command.data(), DWORD(command.size()));
}

bool AllocateBuffers(LM_PORT_RECORD* port) {
  port->SoftBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, kSoftBufferBytes));
  port->ReadBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, kReadBufferBytes));
  port->ReadBytes = 0;
  if (!port->SoftBuffer || !port->ReadBuffer) return false;
  port->SoftBufferCapacity = kSoftBufferBytes;
  return true;
}

// The steps after the port job opened; the error code, 0 when the soft mode runs.
DWORD Enter(LM_PORT_RECORD* port, DWORD mode) {
  if (!ReadPrinterStatus(port)) return kSoftNoStatus;
  if (!port->AllowUpdateMode && port->Status[1] != 0) return SOFT_ERROR_PORT_BUSY;
  if (!LockPrinter(port)) return kSoftNoStatus;
  if (!IsLocked(port)) return SOFT_ERROR_PORT_STATE;
  COMMTIMEOUTS timeouts = kSoftTimeouts;
  LowerSetPortTimeOuts(port, &timeouts);
  if (!AllocateBuffers(port)) return kSoftNoMemory;
  if (!SendModeCommand(port, mode, true)) return kSoftNotSent;
  return 0;
}

}  // namespace

bool SoftModeHeldBy(LM_PORT_RECORD* port, DWORD processId) {
  return port->SoftMode != 0 && HasPortJob(port) && port->SoftModeOwner == processId && processId != 0;
}

void SoftStart(LM_PORT_RECORD* port, DWORD code, DWORD value, DWORD caller, LM_REPLY* reply) {
  if (!TryTakePortJob(port)) {  // a job or a soft mode of its own holds the port: left as it is
    reply->status = 0;
    SOFT_ERROR_INFO busy{};
    busy.errorCode = SOFT_ERROR_PORT_BUSY;
    port->SoftError = busy;
    return;
  }
  port->SoftMode = 0;
  port->SoftError = {};
  DWORD mode = code == LMREQ_SOFT_START2 && value == 2 ? 2 : 1;
  DWORD error = kSoftNotSent;
  if (BeginPortJob(port, port->PrinterName, 0, 1, nullptr)) {
    if (code == LMREQ_SOFT_START) port->AllowUpdateMode = 1;
    error = Enter(port, mode);
  }
  if (error == 0) {
    port->SoftMode = mode;
    port->SoftModeOwner = caller;
    reply->status = LM_STATUS_DONE;
    return;
  }
  if (port->Locked) UnlockPrinter(port);
  port->AllowUpdateMode = 0;
  CleanupPortJob(port);
  port->SoftError.errorCode = error;
  ReleasePortJob(port);
  reply->status = 0;
}

void SoftEnd(LM_PORT_RECORD* port, DWORD code, LM_REPLY* reply) {
  port->SoftBufferCapacity = 0;
  bool sent = SendModeCommand(port, port->SoftMode, false);
  UnlockPrinter(port);
  if (code == LMREQ_SOFT_END) port->AllowUpdateMode = 0;
  if (!sent) port->SoftError.errorCode = kSoftNotSent;
  CleanupPortJob(port);
  port->SoftMode = 0;
  port->SoftModeOwner = 0;
  ReleasePortJob(port);
  reply->status = sent ? LM_STATUS_DONE : 0;
}

void SoftGetError(LM_PORT_RECORD* port, LM_REPLY* reply) {
  static_assert(sizeof(SOFT_ERROR_INFO) == 32 && sizeof(LM_REPLY) == 1036);
  CopyMemory(reply->data, &port->SoftError, sizeof port->SoftError);
  reply->status = LM_STATUS_DONE;
}
