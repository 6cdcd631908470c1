#include "langmon/port_io.h"

#include <algorithm>
#include <cstring>

#include "langmon/message_ids.h"
#include "langmon/port_record.h"

namespace {

constexpr DWORD kEscapePreviewOnly = 0x01;  // the job renders an application preview only

// Each port call may stall once: a time-out, or a call that moves no bytes, is forgiven one time.
class StallAllowance {
 public:
  bool Forgive() {
    if (used_) return false;
    used_ = true;
    return true;
  }

 private:
  bool used_ = false;
};

// One lower read of at most `want` bytes; false when it failed or stalled a second time.
bool LowerRead(LM_PORT_RECORD* port, BYTE* into, DWORD want, DWORD* got, StallAllowance& stall) {
  auto read = port->LowerMonitor.pfnReadPort;
  for (;;) {
    DWORD n = 0;
    if (!read || !read(port->LowerPort, into, want, &n)) return false;
    if (n > 0) {
      *got = std::min(n, want);
      return true;
    }
    if (!stall.Forgive()) return false;
  }
}

BOOL ReadFailed(LM_PORT_RECORD* port) {
  port->ErrorMessageId = msg::kReadFailed;
  return FALSE;
}

// Straight into the caller's buffer, in pieces.
bool ReadDirect(LM_PORT_RECORD* port, BYTE* buffer, DWORD length, StallAllowance& stall) {
  for (DWORD done = 0; done < length;) {
    DWORD got = 0;
    if (!LowerRead(port, buffer + done, std::min(length - done, kPortPieceMax), &got, stall)) return false;
    done += got;
  }
  return true;
}

}  // namespace

BOOL WillPrint(const LM_PORT_RECORD* port) {
  if (!port->PreviewMode) return TRUE;
  return !(port->EscapeFlags & kEscapePreviewOnly) && port->PreviewConfirmed ? TRUE : FALSE;
}

BOOL PortWrite(LM_PORT_RECORD* port, const BYTE* data, DWORD length) {
  if (!WillPrint(port)) return TRUE;
  auto write = port->LowerMonitor.pfnWritePort;
  if (length > 0 && (!data || !write)) {
    port->ErrorMessageId = msg::kWriteFailed;
    return FALSE;
  }
  StallAllowance stall;
  for (DWORD done = 0; done < length;) {
    DWORD piece = std::min(length - done, kPortPieceMax), written = 0;
    // The lower monitor takes a non-const buffer; it only reads it.
    BOOL ok = write(port->LowerPort, const_cast<BYTE*>(data + done), piece, &written);
    if (ok && written > 0) {
      done += std::min(written, piece);
      continue;
    }
    bool stalled = ok || GetLastError() == ERROR_TIMEOUT;
    if (!stalled || !stall.Forgive()) {
      port->ErrorMessageId = msg::kWriteFailed;
      return FALSE;
    }
  }
  return TRUE;
}

BOOL ReadBuffered(LM_PORT_RECORD* port, BYTE* buffer, DWORD length) {
  if (length == 0) return TRUE;
  if (!buffer || !port->ReadBuffer || port->ReadBytes > kPortPieceMax) return ReadFailed(port);
  StallAllowance stall;
  BYTE* held = port->ReadBuffer;
  if (length > kPortPieceMax) {
    // More than the buffer holds: hand over what it has, then read the rest straight in.
    DWORD have = port->ReadBytes;
    std::memcpy(buffer, held, have);
    port->ReadBytes = 0;
    return ReadDirect(port, buffer + have, length - have, stall) ? TRUE : ReadFailed(port);
  }
  while (port->ReadBytes < length) {
    DWORD got = 0;
    if (!LowerRead(port, held + port->ReadBytes, kPortPieceMax - port->ReadBytes, &got, stall)) return ReadFailed(port);
    port->ReadBytes += got;
  }
  std::memcpy(buffer, held, length);
  std::memmove(held, held + length, port->ReadBytes - length);
  port->ReadBytes -= length;
  return TRUE;
}

BOOL PortRead(LM_PORT_RECORD* port, BYTE* buffer, DWORD length) {
  if (length == 0) return TRUE;
  if (!buffer) return ReadFailed(port);
  if (!IsUsbPort(port)) return ReadBuffered(port, buffer, length);
  StallAllowance stall;
  return ReadDirect(port, buffer, length, stall) ? TRUE : ReadFailed(port);
}

BOOL TimeoutElapsed(DWORD start, DWORD limitMs) {
  return limitMs != 0 && GetTickCount() - start > limitMs ? TRUE : FALSE;
}

BOOL RejectCall() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
