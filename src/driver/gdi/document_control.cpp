#include "driver/gdi/document_control.h"

#include "driver/gdi/job_header.h"
#include "driver/gdi/spool_buffer.h"

PDEV* DocumentRecord(SURFOBJ* pso) {
  PDEV* p = pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr;
  if (IsValidPdev(p)) return p;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

bool HeaderLeftToEscape(const PDEV* p) { return IsMarked(p->dm) && (p->dm->appFlags & kAppFlagEscapeAllowed); }

void BeginJob(PDEV* p) {
  if (p->pagesOfJob <= 1 && !p->headerSent && !HeaderLeftToEscape(p)) SendJobHeader(p);
  p->out.state |= kOutJobOpen;
}

void SendPageEnd(PDEV* p) {
  WriteSpoolData(p, &kPageEnd, 1);
  p->out.state = (p->out.state & ~kOutPageOpen) | kOutPageEndWritten;
}

bool JobWriteResult(const PDEV* p) {
  if (!SpoolWriteFailed(p)) return true;
  SetLastError(p->out.writeError ? p->out.writeError : ERROR_WRITE_FAULT);
  return false;
}

void MoveToBand(PDEV* p, INT32 index, POINTL* out) {
  p->currentBand = index;
  p->bandOrigin = POINTL{p->bands[index].left, p->bands[index].top};
  if (out) *out = p->bandOrigin;
}
