// The label winder's pause: a run stopped for the winder (phase 32) asks the user once whether to go on;
// going on waits out the winder's settling time and wakes the printer with five zero bytes.
#include "driver/common/model.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"

namespace {

constexpr DWORD kWinderAttached = 2;
constexpr BYTE kPhaseWinderStop = 32;
constexpr DWORD kResume = 1, kCancel = 2;
constexpr DWORD kSettleMs = 2000, kSettlePollMs = 300;

}  // namespace

bool WinderQuestion(LM_PORT_RECORD* port, bool resume, DWORD* need) {
  if (need) *need = kPacedFreeBytes;
  if (!kModelA || port->WinderMode != kWinderAttached || port->Status[status::kPhase] != kPhaseWinderStop ||
      port->WinderAsked)
    return true;
  DWORD start = GetTickCount();
  DWORD answer = ConfirmWinder(port);
  port->WinderAsked = 1;
  if (answer == kCancel) return false;
  if (answer != kResume) return true;
  while (GetTickCount() - start < kSettleMs) Sleep(kSettlePollMs);
  static constexpr BYTE kWake[5] = {};
  if (!PortWrite(port, kWake, sizeof kWake)) return false;
  if (!resume) return true;
  if (!CheckPrinterReady(port, true)) return false;
  ShowPrintingDialog(port);  // progress only: a dialog that does not come up stops nothing
  return true;
}
