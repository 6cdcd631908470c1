/*
 * Resets the printer through the lower monitor's control call, optionally sends zero padding, then
 * polls the port status until the ready bit appears or the time limit passes. A preview-only job
 * reports success without touching the printer.
 */
#include <array>

#include "langmon/message_ids.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kEscapePreviewOnly = 0x01;
constexpr DWORD kResetPadBytes = 55;
constexpr BYTE kLptSelected = 0x10;  // the port reports the printer ready again
constexpr DWORD kResetLimitMs = 10000;
constexpr DWORD kResetPollMs = 1000;

}  // namespace

BOOL SoftResetPrinter(LM_PORT_RECORD* port, BOOL pad) {
  if (port->EscapeFlags & kEscapePreviewOnly) return TRUE;
  // Only ports that are not USB are first checked for reachability.
  if (!IsUsbPort(port) && IsPrinterUnreachable(port)) return FALSE;
  auto control = port->LowerMonitor.pfnGetPrinterDataFromPort;
  if (!control) return FALSE;
  DWORD returned = 0;
  if (!control(port->LowerPort, IOCTL_USBPRINT_SOFT_RESET, nullptr, nullptr, 0, nullptr, 0, &returned)) return FALSE;
  if (pad) {
    std::array<BYTE, kResetPadBytes> zeros{};
    if (!PortWrite(port, zeros.data(), kResetPadBytes)) return FALSE;
  }
  DWORD start = GetTickCount();
  for (;;) {
    // The port monitor takes its buffers as WCHAR pointers; keep them aligned for that.
    alignas(WCHAR) BYTE in[4] = {}, out[2] = {};
    returned = 0;
    if (!control(port->LowerPort, IOCTL_USBPRINT_GET_LPT_STATUS, nullptr, reinterpret_cast<LPWSTR>(in), 3,
                 reinterpret_cast<LPWSTR>(out), 1, &returned))
      return FALSE;
    // A call that returned no byte counts as status 0, which means not ready, so polling goes on.
    port->LptStatus = returned >= 1 ? out[0] : 0;
    if (port->LptStatus & kLptSelected) return TRUE;
    // The unsigned difference stays right when the tick count wraps. The limit is tested after a
    // status read, so at least one read is made.
    if (GetTickCount() - start > kResetLimitMs) {
      port->ErrorMessageId = msg::kResetFailed;
      return FALSE;
    }
    Sleep(kResetPollMs);
  }
}
