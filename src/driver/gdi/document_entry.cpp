// DrvStartDoc, DrvStartPage, DrvSendPage and DrvEndDoc: what the print stream gets at each step of a job.
#include <algorithm>
#include <type_traits>

#include "driver/gdi/band_raster.h"
#include "driver/gdi/band_reset.h"
#include "driver/gdi/document_control.h"
#include "driver/gdi/driver_entries.h"
#include "driver/gdi/spool_buffer.h"

static_assert(std::is_same_v<decltype(&DrvStartDoc), PFN_DrvStartDoc>);
static_assert(std::is_same_v<decltype(&DrvStartPage), PFN_DrvStartPage>);
static_assert(std::is_same_v<decltype(&DrvSendPage), PFN_DrvSendPage>);
static_assert(std::is_same_v<decltype(&DrvEndDoc), PFN_DrvEndDoc>);

namespace {

void KeepDocumentName(PDEV* p, LPCWSTR name) {
  if (!name || !*name) return;
  size_t n = 0;
  while (n + 1 < static_cast<size_t>(kNameChars) && name[n]) ++n;
  std::copy(name, name + n, p->documentName);
  p->documentName[n] = 0;
}

INT32 PassesPerPage(const PDEV* p) {
  INT32 loop = p->profile.bandLoopFlags;
  return (p->surfaceKind == kSurfaceBandBitmap ? 1 : 0) + ((loop >> 2) & 1) + ((loop >> 3) & 1);
}

}  // namespace

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  PDEV* p = DocumentRecord(pso);
  if (!p) return FALSE;
  KeepDocumentName(p, pwszDocName);
  if (dwJobId) p->jobId = dwJobId;
  FlushSpoolBuffer(p);
  return TRUE;
}

BOOL DrvStartPage(SURFOBJ* pso) {
  PDEV* p = DocumentRecord(pso);
  if (!p) return FALSE;
  INT32 recordPages = p->pagesStarted++;
  ++p->pagesOfJob;
  ++p->pagesEver;
  if (p->banded) {
    p->bandLoop.passesPerPage = p->bandLoop.passesLeft = PassesPerPage(p);
    return TRUE;
  }
  if (recordPages == 0) BeginJob(p);
  p->out.state |= kOutPageOpen;
  MoveToBand(p, 0, nullptr);
  ResetBand(pso);
  return TRUE;
}

BOOL DrvSendPage(SURFOBJ* pso) {
  PDEV* p = DocumentRecord(pso);
  if (!p) return FALSE;
  if (p->banded) return TRUE;  // the bands went out with DrvNextBand
  SendBandRaster(p);
  ResetBand(pso);
  SendPageEnd(p);
  FlushSpoolBuffer(p);
  return JobWriteResult(p);
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
  PDEV* p = DocumentRecord(pso);
  if (!p) return FALSE;
  if (p->out.state & kOutJobOpen) {
    WriteSpoolData(p, kJobEndPacket, sizeof kJobEndPacket);
    p->out.state &= ~kOutJobOpen;
  }
  FlushSpoolBuffer(p);
  bool result = JobWriteResult(p);
  // The next job on this record starts afresh: writing again, and with its own header.
  p->pagesStarted = 0;
  p->pagesOfJob = 0;
  p->out.state = 0;
  p->out.writeError = 0;
  p->headerSent = 0;
  // The escape records belonged to this document; the next one brings its own.
  p->escapeData = ESCAPE_JOB_DATA{};
  p->escapeOverrides = ESCAPE_JOB_OVERRIDES{};
  return result;
}
