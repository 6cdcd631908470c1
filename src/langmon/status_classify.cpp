#include "langmon/status_classify.h"

#include "driver/common/model.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"

namespace status {
namespace {

// The cutter-unit codes are the printer's own word and stand as they are.
bool Exempt(BYTE code) { return kModelA && code >= 80 && code <= 83; }

// The error the flags stand for; `current` when no rule matches.
BYTE CodeFromFlags(const BYTE* s, bool active, BYTE current) {
  BYTE f = s[kStateFlags], f2 = s[kSecondFlags];
  if (f & kFlagCutter) return kCodeCutter;
  if (f & kFlagCoverOpen) return kCodeCoverOpen;
  if (kModelA && current == kCodeWinderCover) return current;
  if (s[kWidthCode] == kNoTape) return kCodeNoTape;
  if (f & kFlagSwitchedOff) return kCodeSwitchedOff;
  if (f & kFlagStopped) return kCodeStopped;
  if (f & kFlagLowVoltage) return kCodeLowVoltage;
  if ((f & kFlagMotor) && active) return kCodeMotor;
  if ((f & kFlagOverheat) && active) return kCodeOverheat;
  if (f2 & kFlag2TapeEnd) return kCodeTapeEnd;
  if ((f2 & kFlag2TapeAtOutlet) && active) return kCodeTapeAtOutlet;
  if (f2 & kFlag2LabelNotFound) return kCodeLabelNotFound;
  if (f2 & kFlag2TapeAtOutlet) return 0;  // tape at the outlet while idle is no error
  return current;
}

}  // namespace

void ClassifyBlock(BYTE* block, bool active) {
  BYTE code = block[kError];
  if (code == 0 || Exempt(code)) return;
  block[kError] = CodeFromFlags(block, active, code);
}

}  // namespace status

void ClassifyPrinterStatus(LM_PORT_RECORD* port, BYTE phase) {
  status::ClassifyBlock(port->Status, phase != 0 && port->ActivitySeen);
}
