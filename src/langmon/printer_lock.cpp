// The printer's exclusive session: taken before a job prints so that no other connection feeds the
// printer in between, released once the printer is idle again. The vendor request carries {command, 0,
// 0} and answers {command, status}.
#include <cstring>

#include "langmon/lower_port.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_protocol.h"

namespace {

constexpr BYTE kTake = 2, kRelease = 3, kQuery = 4;
constexpr BYTE kHeldElsewhere = 2;
constexpr BYTE kPhaseIdle = 0, kPhaseIdleAfterSession = 5, kPhaseUpdate = 19;
constexpr DWORD kRefused = 1311, kInUseElsewhere = 1312, kNotIdle = 1313;
constexpr int kReleasePolls = 601;
constexpr DWORD kReleasePollMs = 100;

// Three bytes travel each way, in buffers aligned for WCHAR because the call takes wide-string
// pointers. The reply is stored even on failure; being zeroed first, it then matches no command in
// Replied unless the printer's answer was written.
bool SessionRequest(LM_PORT_RECORD* port, BYTE command) {
  alignas(WCHAR) BYTE in[4] = {command, 0, 0, 0};
  alignas(WCHAR) BYTE out[4] = {};
  DWORD returned = 0;
  BOOL ok = LowerGetPrinterDataFromPort(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, reinterpret_cast<LPWSTR>(in),
                                        3, reinterpret_cast<LPWSTR>(out), 3, &returned);
  std::memcpy(port->LockReply, out, sizeof port->LockReply);
  return ok != FALSE;
}

bool Replied(const LM_PORT_RECORD* port, BYTE command, BYTE status) {
  return port->LockReply[0] == command && port->LockReply[1] == status;
}

// An idle printer passes in both uses; phase 5 passes just for the release, and phase 19 just when
// update mode is allowed.
bool IdlePhase(const LM_PORT_RECORD* port, bool afterSession) {
  BYTE phase = port->Status[status::kPhase];
  if (phase == kPhaseIdle || (afterSession && phase == kPhaseIdleAfterSession)) return true;
  return phase == kPhaseUpdate && port->AllowUpdateMode;
}

}  // namespace

// True does not mean locked: the outcome is in Locked and ErrorMessageId. False means that the
// request could not be made. The phase comes from the status read earlier, not from a new one.
bool LockPrinter(LM_PORT_RECORD* port) {
  port->Locked = 0;
  if (!IdlePhase(port, false)) {
    port->ErrorMessageId = kNotIdle;
    return true;
  }
  if (!port->LowerMonitor.pfnGetPrinterDataFromPort || !SessionRequest(port, kTake)) return false;
  if (Replied(port, kTake, 0)) {
    port->Locked = 1;
    return true;
  }
  port->ErrorMessageId = kRefused;
  // The refusal message is already set; it is replaced if the query answers {4, 2}, meaning
  // another connection holds the printer.
  if (SessionRequest(port, kQuery) && Replied(port, kQuery, kHeldElsewhere)) port->ErrorMessageId = kInUseElsewhere;
  return true;
}

bool UnlockPrinter(LM_PORT_RECORD* port) {
  if (!IsUsbPort(port) && IsPrinterUnreachable(port)) port->Locked = 0;
  if (!port->Locked) return true;
  // With 601 polls and 100 ms pauses this waits about 60 seconds plus the reading time. If the
  // printer is still busy then, the release is sent anyway.
  for (int poll = 0; poll < kReleasePolls; ++poll) {
    if (!ReadPrinterStatus(port)) {
      port->Locked = 0;
      return false;
    }
    if (IdlePhase(port, true)) break;
    Sleep(kReleasePollMs);
  }
  bool released = SessionRequest(port, kRelease);
  // Dropped even when the release fails, so a later call returns at once.
  port->Locked = 0;
  return released;
}

bool IsLocked(const LM_PORT_RECORD* port) { return port->Locked != 0; }
