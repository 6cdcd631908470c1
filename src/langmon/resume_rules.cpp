// Which failures a job can be resumed from (the reprint question): the printer's own stops that the user
// can clear, the busy phases, and on network and wireless ports the lost connections that come back.
#include <algorithm>

#include "driver/common/model.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"

namespace {

constexpr BYTE kPhaseWinderRun = 34;
constexpr BYTE kCodeSwitchedOff = 35;

#ifdef ORBELL_MODEL_A
constexpr DWORD kResumableIds[] = {1312, 1313, 4102, 4103, 4107, 4109};
constexpr DWORD kResumableOffUsb[] = {1100, 1102, 1303, 1306, 1318};
constexpr BYTE kResumableCodes[] = {6, 32, 33, 35, 36, 66, 67, 84, 86, 88, 89, 94, 95, 96};
#else
constexpr DWORD kResumableIds[] = {1312, 1313, 4102, 4103, 4107, 4109};
constexpr DWORD kResumableOffUsb[] = {1101, 1102, 1303, 1307, 1318};
constexpr BYTE kResumableCodes[] = {6, 32, 33, 35, 36, 66};
#endif

template <typename T, size_t N>
bool Holds(const T (&set)[N], T value) {
  return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

}  // namespace

bool CanResume(const LM_PORT_RECORD* port) {
  if (port->LabelCounter == 0 || port->UserCancelled) return false;
  if (port->LastError == 0) {
    DWORD id = port->ErrorMessageId;
    return Holds(kResumableIds, id) || (!IsUsbPort(port) && Holds(kResumableOffUsb, id));
  }
  BYTE code = port->LastError;
  if (!Holds(kResumableCodes, code)) return false;
  return !(kModelA && code == kCodeSwitchedOff && port->LastPhase == kPhaseWinderRun);
}
