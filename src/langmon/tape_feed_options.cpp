// The feed with the cut options of the printer driver's private settings: a cut asked for a tape that
// takes none, or with the tape cut off, is answered with its message instead of a feed.
#include "langmon/job_start.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/request_ops.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"

namespace {

constexpr BYTE kPhaseAny = 0xFF;
constexpr BYTE kCleaningCartridge = 0x90;
constexpr INT32 kCutOffOption = 2;
constexpr INT32 kCutCheckedOption = 1;  // bit 0 of the first option: the driver has checked the cut

// The check a cut asks of the loaded tape; 0 when the feed may go ahead. Sets the message of a refused
// cut into ErrorMessageId.
DWORD CutCheck(LM_PORT_RECORD* port, const INT32* options) {
  const BYTE* s = port->Status;
  DWORD check = options[1] == kCutOffOption ? kCheckCutOff : kCheckNone;
  if (options[0] & kCutCheckedOption) return check;
  DWORD noCut = s[23] == 1 ? kCheckNoCutTape : kCheckTapeType;
  if (kModelA && s[33] != 0) {
    if (s[33] == 2) return kCheckTapeType;
    if (s[62] & 0x04) return noCut;
    return check;
  }
  if (s[22] & 0x20) return noCut;
  return check;
}

// One status read in a port job of its own.
bool ReadStatusOnce(LM_PORT_RECORD* port, const RequestBlocks* blocks) {
  bool read = false;
  if (BeginPortJob(port, port->PrinterName, 0, 1, nullptr)) {
    ApplyRequestBlocks(port, blocks);
    read = ReadPrinterStatus(port);
    if (read) ClassifyPrinterStatus(port, kPhaseAny);
  }
  CleanupPortJob(port);
  ApplyRequestBlocks(port, blocks);
  return read;
}

}  // namespace

BOOL RunTapeFeedWithOptionsHeld(LM_PORT_RECORD* port, HANDLE session, BOOL cut, const INT32* options,
                                const RequestBlocks* blocks) {
  if (!ReadStatusOnce(port, blocks)) {
    ShowRequestMessage(port, session, port->ErrorMessageId, blocks);
    return FALSE;
  }
  if (port->Status[4] == kCleaningCartridge) return RunTapeFeedHeld(port, session, kFeedCleaning, blocks);
  if (cut && options) {
    DWORD check = CutCheck(port, options);
    if (check == kCheckNone) return RunTapeFeedHeld(port, session, kFeedAndCut, blocks);
    port->ErrorMessageId = 0;
    StatusToErrorMessage(port, port->Status[2], check);
    ShowRequestMessage(port, session, port->ErrorMessageId, blocks);
    return FALSE;
  }
  return RunTapeFeedHeld(port, session, cut ? kFeedAndCut : kFeedOnly, blocks);
}

BOOL RunTapeFeedWithOptions(LM_PORT_RECORD* port, HANDLE session, BOOL cut, const INT32* options) {
  RequestPortJob job(port);
  if (!job) {
    ShowPortBusy(port, session, nullptr);
    return FALSE;
  }
  return RunTapeFeedWithOptionsHeld(port, session, cut, options, nullptr);
}
