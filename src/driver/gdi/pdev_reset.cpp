// DrvResetPDEV: the record of the device context's new settings continues the old record's job.
#include "driver/common/string_helpers.h"
#include "driver/gdi/document_control.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/record_carry.h"
#include "driver/gdi/spool_buffer.h"

namespace {

void CarryJob(PDEV* from, PDEV* to) {
  to->pagesOfJob = from->pagesOfJob;
  to->pagesEver = from->pagesEver;
  CopyString(to->logicalAddress, kNameChars, from->logicalAddress);
  if (from->documentName[0]) CopyString(to->documentName, kNameChars, from->documentName);
  if (from->jobId) to->jobId = from->jobId;
  // Moved, not shared: each record frees its own chain when its surface goes.
  to->pageStoreHead = from->pageStoreHead;
  to->pageStoreTail = from->pageStoreTail;
  from->pageStoreHead = from->pageStoreTail = nullptr;
  // A job the spooler refused stays refused: the new record must not write into it either.
  if (from->out.state & kOutWriteFailed) {
    to->out.state |= kOutWriteFailed;
    to->out.writeError = from->out.writeError;
  }
}

}  // namespace

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  auto* from = reinterpret_cast<PDEV*>(dhpdevOld);
  auto* to = reinterpret_cast<PDEV*>(dhpdevNew);
  if (!IsValidPdev(from) || !IsValidPdev(to)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (from->out.state & kOutPageOpen) SendPageEnd(from);
  if (from->out.state & kOutJobOpen) {
    CarryResetState(from, to);
    from->out.state &= ~kOutJobOpen;
  }
  FlushSpoolBuffer(from);
  CarryJob(from, to);
  return TRUE;
}
