/*
 * Derives yes/no answers and check codes from fields already stored in the port record. The record
 * is const throughout and nothing here asks the printer, so an answer is only as fresh as the last
 * status stored there; a caller has to have the status read first.
 */
#include "langmon/tape_checks.h"

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"

namespace {

constexpr DWORD kWinderAttached = 2;  // WinderMode
constexpr BYTE kExtendedInvalid = 2;
constexpr BYTE kNoTapeCut = 0x20;          // byte 22 bit 5
constexpr BYTE kLongTapeNoTapeCut = 0x04;  // byte 62 bit 2
constexpr INT32 kSkipCutTest = 0x01;
constexpr INT32 kCutOff = 2;

bool TypeRead(const BYTE* s) { return s[status::kTapeTypeRead] == 1; }

}  // namespace

BOOL IsCleaningTape(const LM_PORT_RECORD* port) {
  return port->Status[status::kTapeKind] == status::kKindCleaning ? TRUE : FALSE;
}

DWORD TapeTypeCheck(const LM_PORT_RECORD* port) {
  const BYTE* s = port->Status;
  // On model A an invalid block outweighs a type that was read: 1 in kTapeTypeRead with 2 in
  // kExtended still gives kCheckTapeType.
  bool invalidBlock = kModelA && s[status::kExtended] == kExtendedInvalid;
  return !TypeRead(s) || invalidBlock ? kCheckTapeType : kCheckNone;
}

BOOL TapeTypeUnread(const LM_PORT_RECORD* port) { return port->Status[status::kTapeTypeRead] == 0 ? TRUE : FALSE; }

BOOL WinderAcceptsTape(const LM_PORT_RECORD* port) {
  if (port->WinderMode != kWinderAttached) return TRUE;
  BYTE code = port->Status[status::kWidthCode];
  if (code == 1 || code == 'Q' || code == 11 || code == '[') return FALSE;
  if ((code == 3 || code == 'S') && port->Status[status::kTapeKind] == 112) return FALSE;
  return TRUE;
}

BOOL WinderIdleTest(const LM_PORT_RECORD* port) {
  return port->WinderMode == kWinderAttached && port->LastPhase != 0 ? FALSE : TRUE;
}

DWORD FeedTapeCheck(const LM_PORT_RECORD* port, const FeedOptions& options) {
  const BYTE* s = port->Status;
  if (!(options.flags & kSkipCutTest)) {
    DWORD refuse = TypeRead(s) ? kCheckNoCutTape : kCheckTapeType;
    // A nonzero extended byte makes byte 62 decide alone; byte 22 is then not consulted.
    if (kModelA && s[status::kExtended] != 0) {
      if (s[status::kExtended] == kExtendedInvalid) return kCheckTapeType;
      if (s[status::kLongTapeRestrictions] & kLongTapeNoTapeCut) return refuse;
    } else if (s[status::kRestrictions] & kNoTapeCut) {
      return refuse;
    }
  }
  // Reached with the tape test skipped too, so flags 1 and cut 2 still give kCheckCutOff.
  return options.cut == kCutOff ? kCheckCutOff : kCheckNone;
}
